#pragma once

#include "ui/setup_page.h"

namespace ui {

// Tab " Этикетка ": automatic printing, the label printer, the label variables.
class SetupLabelPage : public SetupPage {
    Q_OBJECT
  public:
    SetupLabelPage(QWidget* parent, config::TFastIniFile& ini);
};

}  // namespace ui
