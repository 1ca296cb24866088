#pragma once

#include <QWidget>

#include "label_engine/label_editor.h"
#include "label_engine/label_renderer.h"

namespace ui {

// The designer's page: the label drawn by the label engine at a zoom of its
// true size, margins dashed, the selected object framed. Click selects, the
// arrow keys move the selection (1 mm, with Shift 0.1 mm), Delete removes it.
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
    const QString& Selected() const { return selected_; }
    void Select(const QString& name);
    // Screen pixels per millimetre at the present zoom.
    double PixelsPerMm() const;
    // Where a point of the paper (mm) is on the widget.
    QPointF ToWidget(QPointF mm) const;

    QSize sizeHint() const override;

  signals:
    void SelectionChanged(const QString& name);

  protected:
    void paintEvent(QPaintEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;

  private:
    label_engine::LabelEditor& editor_;
    label_engine::VariableValues values_;
    QString serial_;
    QString series_;
    QString selected_;
    double zoom_ = 1;
};

}  // namespace ui
