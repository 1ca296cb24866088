#pragma once

#include "ui/settings/setup_page.h"

namespace ui {

// Tab " Оформление ": the skin, applied at once; the window keeps it when it closes.
class SetupLookPage : public SetupPage {
    Q_OBJECT
  public:
    SetupLookPage(QWidget* parent, config::TFastIniFile& ini);
};

}  // namespace ui
