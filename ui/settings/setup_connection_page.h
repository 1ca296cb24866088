#pragma once

#include "ui/settings/setup_page.h"

class QListWidget;
class QSpinBox;

namespace ui {

// Tab " Подключение ": the test unit's port, answer time-out and debug log.
// These apply at once (Apply), not when the dialog closes.
class SetupConnectionPage : public SetupPage {
    Q_OBJECT
  public:
    // debug_flag: the window's debug-log flag, the box's starting value.
    SetupConnectionPage(QWidget* parent, config::TFastIniFile& ini, bool& debug_flag);

    // Writes what differs from the stored values; true when anything did.
    bool Apply();
    void Save() override {}

  signals:
    void PortClicked();

  private:
    bool& debug_flag_;
    QListWidget* ports_;
    QSpinBox* timeout_;
    QCheckBox* debug_;
};

}  // namespace ui
