#pragma once

#include <QDialog>
#include <vector>

class QTabWidget;

namespace config {
class TFastIniFile;
}

namespace ui {

class SetupPage;
class SetupConnectionPage;
class SetupSecurityPage;

// The settings dialog: one page per tab. Connection changes (port, time-out,
// debug log) are saved at once and noted in the connection-changed flag;
// every other field is written when the dialog closes.
class TFormSetup : public QDialog {
    Q_OBJECT
  public:
    TFormSetup(QWidget* owner, config::TFastIniFile& ini, bool& debug_flag);

    bool ConnectionChanged() const { return connection_changed_; }

    // The connection step: writes what changed and saves at once.
    void ApplyConnection();

  protected:
    void done(int result) override;

  private:
    void AddPage(SetupPage* page, const QString& title);

    config::TFastIniFile& ini_;
    bool connection_changed_ = false;
    QTabWidget* tabs_;
    std::vector<SetupPage*> pages_;
    SetupConnectionPage* connection_ = nullptr;
    SetupSecurityPage* security_ = nullptr;
};

}  // namespace ui
