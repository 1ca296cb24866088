#pragma once

#include "ui/settings/setup_page.h"

namespace ui {

// Tab " Безопасность ": the settings password. It is stored when focus leaves
// it (the connection step), not when the dialog closes.
class SetupSecurityPage : public SetupPage {
    Q_OBJECT
  public:
    SetupSecurityPage(QWidget* parent, config::TFastIniFile& ini);

    // Writes the password, trimmed, when the field differs from the stored one.
    void ApplyPassword();
    void Save() override {}

  private:
    QLineEdit* password_;
};

}  // namespace ui
