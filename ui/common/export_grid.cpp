/*
 * Turns a table's text into a delimited text file and paints a darkening vertical shade. Each
 * ExportGrid overload first asks for a path, then copies the header row and every cell into rows
 * of strings and passes them to Write. Write calls WriteGridExport and, when writing fails, shows
 * an error dialog with the path and the system's message. WriteGridExport writes one line per row
 * and commits the file only after every row has been written.
 */
#include "ui/common/export_grid.h"

#include <QDir>
#include <QFileDialog>
#include <QHeaderView>
#include <QPainter>
#include <QTableWidget>
#include <algorithm>
#include <cstring>

#include "base/text_helpers.h"
#include "config/replace_file.h"
#include "ui/dialogs/dialogs.h"
#include "ui/dialogs/modal_answers.h"

namespace ui {

bool WriteGridExport(const std::string& path, const std::vector<std::vector<std::string>>& cells,
                     bool csv, int* error) {
    config::TReplaceFile file(path);
    // Every failure goes through this lambda, so the caller's error code is always taken from the
    // file and the function returns false.
    const auto failed = [&file, error] {
        if (error != nullptr) {
            *error = static_cast<int>(file.LastError());
        }
        return false;
    };
    if (!file.IsOpen()) {
        return failed();
    }
    // Cells go through PointToComma below, so commas may appear inside cells; in CSV mode ';'
    // keeps them apart from the separator.
    const char separator = csv ? ';' : '\t';
    for (const std::vector<std::string>& row : cells) {
        std::string line;
        for (size_t c = 0; c < row.size(); ++c) {
            std::string cell = row[c];
            base::PointToComma(cell);
            line += cell;
            // The separator goes only between cells, so a row of three cells gives "a;b;c" with
            // nothing trailing, and an empty row gives an empty line.
            if (c + 1 < row.size()) {
                line += separator;
            }
        }
        if (!file.WriteLine(line)) {
            return failed();
        }
    }
    // The file is committed only when every line was written; if Commit itself fails, failed()
    // records its error and the result is false.
    return file.Commit() || failed();
}

namespace {

// The export dialog; "" when cancelled.
QString AskExportPath(QWidget* owner, bool csv) {
    // DontConfirmOverwrite means the dialog asks no question when an existing file is chosen; it
    // will be replaced.
    const QString name = AskSaveFileName(
        owner, csv ? "Экспорт данных в CSV файл" : "Экспорт данных в текстовый файл",
        QDir::currentPath(), csv ? "Файл экспорта (*.csv)" : "Текстовый файл (*.txt)",
        QFileDialog::DontConfirmOverwrite);
    if (name.isEmpty()) {
        return name;
    }
    QString path = name;
    const QString extension = csv ? ".csv" : ".txt";
    // The extension is added only when the name has none, so "report" becomes "report.csv" in CSV
    // mode, while "report.txt" stays as typed even in CSV mode.
    if (QFileInfo(path).suffix().isEmpty()) {
        path += extension;
    }
    return path;
}

void Write(QWidget* owner, const QString& path, const std::vector<std::vector<std::string>>& cells,
           bool csv) {
    int error = 0;
    // A zero error code is only changed when the write fails, so the message below always reflects
    // the file's own error.
    if (!WriteGridExport(path.toStdString(), cells, csv, &error)) {
        ShowError(owner,
                  QString("Не удалось сохранить файл %1: %2").arg(path, std::strerror(error)),
                  "Ошибка");
    }
}

}  // namespace

void ExportGrid(QWidget* owner, const QTableWidget& grid, bool csv) {
    const QString path = AskExportPath(owner, csv);
    if (path.isEmpty()) {
        return;
    }
    std::vector<std::vector<std::string>> cells;
    std::vector<std::string> header;
    for (int c = 0; c < grid.columnCount(); ++c) {
        const QTableWidgetItem* h = grid.horizontalHeaderItem(c);
        // A column without a header item still gets an empty header cell, so the header has
        // exactly columnCount() entries.
        header.push_back(h != nullptr ? h->text().toStdString() : std::string());
    }
    cells.push_back(header);
    for (int r = 0; r < grid.rowCount(); ++r) {
        std::vector<std::string> row;
        for (int c = 0; c < grid.columnCount(); ++c) {
            const QTableWidgetItem* item = grid.item(r, c);
            // Cells that were never filled give empty strings, so every row has the same number of
            // cells as the header.
            row.push_back(item != nullptr ? item->text().toStdString() : std::string());
        }
        cells.push_back(row);
    }
    Write(owner, path, cells, csv);
}

void ExportGrid(QWidget* owner, const QAbstractItemModel& grid, bool csv) {
    const QString path = AskExportPath(owner, csv);
    if (path.isEmpty()) {
        return;
    }
    // The vector starts with one empty row, which is then filled as the header row.
    std::vector<std::vector<std::string>> cells(1);
    for (int c = 0; c < grid.columnCount(); ++c) {
        cells[0].push_back(
            grid.headerData(c, Qt::Horizontal, Qt::DisplayRole).toString().toStdString());
    }
    // rowCount() and index() are called without a parent, so only top-level rows are exported;
    // child rows of a tree model are left out.
    for (int r = 0; r < grid.rowCount(); ++r) {
        std::vector<std::string> row;
        for (int c = 0; c < grid.columnCount(); ++c) {
            row.push_back(grid.index(r, c).data().toString().toStdString());
        }
        cells.push_back(row);
    }
    Write(owner, path, cells, csv);
}

void DrawGradient(QPainter& painter, const QRect& rect, const QColor& colour) {
    // save and restore keep the caller's pen unchanged after the lines are drawn.
    painter.save();
    int r = colour.red();
    int g = colour.green();
    int b = colour.blue();
    for (int y = rect.top(); y < rect.top() + rect.height(); ++y) {
        painter.setPen(QPen(QColor(r, g, b), 1));
        // The line ends at left + width - 1, which is the rectangle's last pixel column, so it
        // covers the width exactly.
        painter.drawLine(rect.left(), y, rect.left() + rect.width() - 1, y);
        // With the colour (200, 100, 2), the second line is (197, 97, 0) and the third is (194,
        // 94, 0); a channel at 255 reaches 0 after 85 lines.
        r = std::max(r - 3, 0);
        g = std::max(g - 3, 0);
        b = std::max(b - 3, 0);
    }
    painter.restore();
}

}  // namespace ui
