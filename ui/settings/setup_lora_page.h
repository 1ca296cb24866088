#pragma once

#include "ui/settings/setup_page.h"

namespace ui {

// Tab " Сервер LoRa ": the network server's MQTT broker and the organisation bytes.
class SetupLoraPage : public SetupPage {
    Q_OBJECT
  public:
    SetupLoraPage(QWidget* parent, config::TFastIniFile& ini);
};

}  // namespace ui
