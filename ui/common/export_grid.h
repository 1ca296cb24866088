#pragma once

#include <QColor>
#include <QRect>
#include <string>
#include <vector>

class QAbstractItemModel;
class QPainter;
class QTableWidget;
class QWidget;

namespace ui {

// Writes grid cells to path: ";" (CSV) or TAB between cells, every cell
// after PointToComma, no quoting, CR LF after every row, Windows-1251. The
// file is replaced whole. False when it cannot be written; error, when
// given, receives the system's code.
bool WriteGridExport(const std::string& path, const std::vector<std::vector<std::string>>& cells,
                     bool csv, int* error = nullptr);

// Asks for a file name and exports every cell of the grid (header row
// included); cancelling leaves everything as it was. A file that cannot be
// written is reported with its name and the reason.
void ExportGrid(QWidget* owner, const QTableWidget& grid, bool csv);
// The same for a grid shown from a model: its horizontal header, then its cells.
void ExportGrid(QWidget* owner, const QAbstractItemModel& grid, bool csv);

// One line per pixel row from the rectangle's top to its bottom; the first in
// colour, each next one 3 darker in red, green and blue (not below 0).
void DrawGradient(QPainter& painter, const QRect& rect, const QColor& colour);

}  // namespace ui
