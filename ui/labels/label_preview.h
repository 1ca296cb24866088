#pragma once

#include <QWidget>

#include "label_engine/label_renderer.h"

namespace ui {

// The label window's preview: the label drawn by the label engine, as large
// as fits, on the background of the preview.
class LabelPreview : public QWidget {
    Q_OBJECT
  public:
    explicit LabelPreview(QWidget* parent);
    // The renderer must outlive the preview (or be replaced first).
    void SetRenderer(const label_engine::LabelRenderer* renderer, double width_mm,
                     double height_mm);
    // The resolution of the printer the label goes to: barcodes are shown on
    // its dots, as it will print them (0: as designed).
    void SetDotsPerInch(int dpi);
    int DotsPerInch() const { return dpi_; }

  protected:
    void paintEvent(QPaintEvent* event) override;

  private:
    const label_engine::LabelRenderer* renderer_ = nullptr;
    double width_mm_ = 50;
    double height_mm_ = 20;
    int dpi_ = 0;
};

}  // namespace ui
