#pragma once

#include "ui/settings/setup_page.h"

namespace ui {

// Tab " Тестирование ": the thresholds of the automatic test.
class SetupTestingPage : public SetupPage {
    Q_OBJECT
  public:
    SetupTestingPage(QWidget* parent, config::TFastIniFile& ini);
};

}  // namespace ui
