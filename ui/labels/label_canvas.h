#pragma once

#include <QWidget>

#include "label_engine/label_editor.h"
#include "label_engine/label_renderer.h"

namespace ui {

// The designer's page: the label drawn by the label
// engine at a zoom of its true size, margins dashed, an optional grid, the
// selection framed. The mouse selects (click, Ctrl+click, a rubber band on
// the free paper), moves the selection and resizes a single object by its
// handles; with snapping on, positions go to the grid. The arrow keys move
// the selection (1 mm, with Shift 0.1 mm), Delete removes it, Ctrl+A selects
// all, Ctrl+wheel zooms.
class LabelCanvas : public QWidget {
    Q_OBJECT
  public:
    LabelCanvas(label_engine::LabelEditor& editor, QWidget* parent);

    // Zoom 1 is true size on the screen's logical resolution.
    void SetZoom(double zoom);
    double Zoom() const { return zoom_; }
    // Values of the variables drawn instead of "[NAME]"; null: the names.
    void SetValues(label_engine::VariableValues values, const QString& serial,
                   const QString& series);
    // The values the label is printed with: barcodes named for the serial
    // number and series show them, and auto-sized barcodes take the width of
    // the value printed even while the names are shown.
    void SetPrintedValues(label_engine::VariableValues values, const QString& serial,
                          const QString& series);
    // Objects wholly or partly off the paper (they are outlined in red).
    QStringList OffPaper() const;
    void SetGridShown(bool shown);
    void SetSnap(bool snap);
    // The grid's step on the paper.
    static constexpr double kGridMm = 1.0;

    // The object the property panel shows: the last one selected.
    QString Selected() const { return selection_.isEmpty() ? QString() : selection_.last(); }
    const QStringList& SelectedNames() const { return selection_; }
    void Select(const QString& name) {
        SelectMany(name.isEmpty() ? QStringList() : QStringList{name});
    }
    void SelectMany(const QStringList& names);
    // Drops names of objects no longer there (after an undo, say).
    void DropGone();

    // Screen pixels per millimetre at the present zoom.
    double PixelsPerMm() const;
    // Where a point of the paper (mm) is on the widget, and back.
    QPointF ToWidget(QPointF mm) const;
    QPointF ToMm(QPointF widget) const;

    QSizeF PaperMm() const;

    QSize sizeHint() const override;

  signals:
    void SelectionChanged();
    void ZoomChanged(double zoom);
    // The mouse over the page, mm on the paper.
    void CursorMoved(QPointF mm);

  protected:
    void paintEvent(QPaintEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    void wheelEvent(QWheelEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;

  private:
    enum class Drag { None, Pending, Move, Resize, Band };

    void PaintGrid(QPainter& p, const QRectF& paper) const;
    void PaintSelection(QPainter& p) const;
    void PaintOffPaper(QPainter& p) const;
    QString ObjectAt(QPointF mm) const;
    // The handle of the single selected object under the point (0 top left,
    // then clockwise to 7 left), or -1.
    int HandleAt(QPointF widget) const;
    QRectF SelectedRectMm() const;
    double Snapped(double mm) const;
    void DragTo(QPointF widget);

    label_engine::LabelEditor& editor_;
    label_engine::VariableValues values_;
    label_engine::VariableValues printed_;
    QString serial_;
    QString series_;
    QStringList selection_;
    double zoom_ = 1;
    bool grid_shown_ = true;
    bool snap_ = true;

    Drag drag_ = Drag::None;
    QPointF press_;          // widget point of the press
    QRectF start_mm_;        // the grabbed object's rectangle at the press
    QString grabbed_;        // the object under the press
    int handle_ = -1;        // the handle being dragged
    QPointF moved_mm_;       // how far the selection has been moved so far
    QRectF band_;            // rubber band, widget points
    QStringList band_base_;  // the selection a Ctrl+band adds to
};

}  // namespace ui
