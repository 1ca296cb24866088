#pragma once

#include <QWidget>

namespace ui {

class LabelCanvas;

// A ruler in millimetres beside the designer's scrolled page: it stays in
// view and follows the page as it scrolls and zooms.
class LabelRuler : public QWidget {
    Q_OBJECT
  public:
    static constexpr int kBreadth = 20;  // pixels

    LabelRuler(LabelCanvas& canvas, Qt::Orientation orientation, QWidget* parent);

  protected:
    void paintEvent(QPaintEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

  private:
    LabelCanvas& canvas_;
    Qt::Orientation orientation_;
};

}  // namespace ui
