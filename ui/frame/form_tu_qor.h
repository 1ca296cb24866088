#pragma once

#include <QMainWindow>
#include <QTimer>
#include <memory>

#include "engine/bus_tu_events.h"
#include "engine/bus_tu_thread.h"
#include "lorawan/mqtt_controller.h"
#include "ui/frame/background_calls.h"
#include "ui/frame/tab_host.h"
#include "ui/frame/worker_parts.h"
#include "ui/labels/label_jobs.h"

class QLabel;

namespace Ui {
class FormTuQor;
}

namespace ui {

class TabPage;

// The main window frame: menus, top bar, status bar, debug list, the 200 ms
// timer, the settings password gate, and the lifecycle of the test worker
// and the MQTT connection. The tabs are their own classes; each worker
// notification goes to the tab that owns it.
class TFormTuQor : public QMainWindow,
                   public engine::BusTuEvents,
                   public lorawan::MqttController::View,
                   public TabHost {
    Q_OBJECT

  public:
    explicit TFormTuQor(QWidget* parent = nullptr, WorkerParts parts = {});
    ~TFormTuQor() override;

    void RestartBusThread();
    void StopBusThread();
    void AddDebugLine(const QString& text);
    void UpdateControls();
    bool CheckSetupPassword();
    void StartMqtt();
    void StopMqtt();
    // Closes through the normal close handler without the question about a
    // running test (a termination signal: nobody is there to answer); a run
    // in progress ends broken off. False when the close did not happen.
    bool CloseUnasked();

    // TabHost.
    engine::TBusTuThread* Worker() override { return worker_.get(); }
    bool Connected() override;
    config::TFastIniFile& Settings() override;
    void SetStatusText(int panel, const QString& text) override;
    void EnableStart(bool on) override;
    bool IsCurrentTab(const QWidget* tab) override;
    bool ConfirmStart() override;
    void ShowTab(QWidget* tab) override;
    void ShowNotice(const QString& text) override;

    // Worker notifications (main thread).
    void OnStatusPanel0(engine::TBusTuThread& t) override;
    void OnStatusPanel1(engine::TBusTuThread& t) override;
    void OnDebugLine(engine::TBusTuThread& t) override;
    void OnLedImage(engine::TBusTuThread& t) override;
    void OnIdentity(engine::TBusTuThread& t) override;
    void OnIdentityCleared(engine::TBusTuThread& t) override;
    void OnJobResult(engine::TBusTuThread& t) override;
    void OnTuStatus(engine::TBusTuThread& t) override;
    void OnActionText(engine::TBusTuThread& t) override;
    void OnStepRunning(engine::TBusTuThread& t) override;
    void OnStepPassed(engine::TBusTuThread& t) override;
    void OnStepFailed(engine::TBusTuThread& t) override;
    void OnTestPassed(engine::TBusTuThread& t) override;
    void OnDayRead(engine::TBusTuThread& t) override;
    void OnDaysRead(engine::TBusTuThread& t) override;
    void OnDayWritten(engine::TBusTuThread& t) override;
    void OnDaysWritten(engine::TBusTuThread& t) override;
    void OnChecksumRead(engine::TBusTuThread& t) override;

    // MQTT button and status panel 2.
    void MqttButtonChanged(int image, const std::string& hint) override;
    void StatusPanel2Changed(const std::string& text) override;

  protected:
    void showEvent(QShowEvent* event) override;
    void closeEvent(QCloseEvent* event) override;

  private:
    TabPage* CurrentTab();
    // What keeps the station from a test that can pass, in the operator's words.
    QStringList NotReady();
    void ShowReadiness();
    void ProbeSerialServer();
    // The label printer's CUPS state for its readiness dot, off the GUI thread.
    void ProbePrinter();
    void PrintAfterTest(engine::TBusTuThread& t);
    void StartFromKeyboard();
    void ApplyDebugWidth();
    void FormCreate();
    void FormShow();
    // may_ask: a failed save may be shown in a message window.
    void FormClose(bool may_ask);
    // True when no verdict waits for the archive or the operator agrees to
    // close anyway.
    bool ConfirmCloseWithUnarchived();
    void Timer1Timer();
    void mSetupClick();
    void mPanelDebugClick();
    void mTabSheetManulClick();
    void mGetSerNumClick();
    void mAboutClick();
    void mCheckUpdateClick();
    void OpenArchive(const char* file_name);
    void ButtonMqttClick();

    std::unique_ptr<Ui::FormTuQor> ui_;
    WorkerParts parts_;
    QLabel* panels_[3] = {};
    QTimer timer1_;
    std::unique_ptr<engine::TBusTuThread> worker_;
    std::unique_ptr<lorawan::MqttController> mqtt_;
    bool password_accepted_ = false;
    bool debug_flag_ = false;  // the Debug setting as the worker gets it
    bool shown_ = false;
    bool closed_ = false;
    bool close_unasked_ = false;
    QTimer probe_timer_;
    int sernum_reachable_ = -1;
    int debug_width_ = 150;  // the last probe: 1 yes, 0 no, -1 not known yet
    QTimer printer_timer_;
    int printer_ready_ = -1;  // as sernum_reachable_
    QString printer_problem_;
    std::unique_ptr<LabelJobs> label_jobs_;
    BackgroundCalls printer_probe_;
    BackgroundCalls background_;  // last member: waits for its calls first
};

}  // namespace ui
