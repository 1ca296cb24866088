#pragma once

#include "ui/settings/setup_page.h"

namespace ui {

// Tab "Сер. номера": the serial-number server.
class SetupSerialPage : public SetupPage {
    Q_OBJECT
  public:
    SetupSerialPage(QWidget* parent, config::TFastIniFile& ini);
};

}  // namespace ui
