#pragma once

class QString;
class QWidget;

namespace config {
class TFastIniFile;
}
namespace engine {
class TBusTuThread;
}

namespace ui {

// What a tab may use of the main window: the worker, whether the test unit is
// connected, the settings store, the status bar and the start button.
class TabHost {
  public:
    // The test worker; null between a stop and the next start.
    virtual engine::TBusTuThread* Worker() = 0;
    // The worker exists and has found the test unit.
    virtual bool Connected() = 0;
    virtual config::TFastIniFile& Settings() = 0;
    // Text of status bar panel 0, 1 or 2.
    virtual void SetStatusText(int panel, const QString& text) = 0;
    virtual void EnableStart(bool on) = 0;
    // The tab is the page shown.
    virtual bool IsCurrentTab(const QWidget* tab) = 0;
    // Before a test starts: true when the station is ready, or the operator
    // chose to start anyway.
    virtual bool ConfirmStart() = 0;
    // Brings the tab to the front.
    virtual void ShowTab(QWidget* tab) = 0;
    // Says in the status bar, for a while, why a request was refused.
    virtual void ShowNotice(const QString& text) = 0;

  protected:
    ~TabHost() = default;
};

}  // namespace ui
