/*
 * Declares the main test-station window, which owns the bus test worker and the MQTT connection
 * and shows their state to the operator. The worker reports through the engine::BusTuEvents
 * overrides, which are called on the main thread and update the LED, the status panels, the
 * identity labels and the Test tab's grid. The MQTT controller reports through the View overrides,
 * which set the MQTT button and status panel 2. Operator actions (menu items, Start and Break, the
 * MQTT button) are turned into calls on the worker or the controller. The window owns the worker
 * and the controller through unique_ptr, so replacing or dropping one ends it.
 */
#pragma once

#include <QMainWindow>
#include <QTimer>
#include <memory>

#include "engine/bus_tu_events.h"
#include "engine/bus_tu_thread.h"
#include "lorawan/mqtt_controller.h"

class QLabel;
class QPushButton;
class QSplitter;
class QTableWidget;

namespace Ui {
class FormTuQor;
}

namespace ui {

// The main window: owns the settings store, the test worker and the MQTT
// connection; shows the worker's state (LED, identity, status bar, debug
// list) and forwards the operator's actions.
class TFormTuQor : public QMainWindow,
                   public engine::BusTuEvents,
                   public lorawan::MqttController::View {
    Q_OBJECT

  public:
    explicit TFormTuQor(QWidget* parent = nullptr);
    ~TFormTuQor() override;

    // Stops the current worker, if there is one, before it builds and starts a new one from the
    // settings.
    void RestartBusThread();
    void StopBusThread();
    void AddDebugLine(const QString& text);
    void UpdateControls();
    bool CheckSetupPassword();
    void StartMqtt();
    void StopMqtt();

    // Null whenever no worker exists, for example between a stop and the next restart.
    engine::TBusTuThread* Worker() { return worker_.get(); }
    // How many workers this window has started (each RestartBusThread).
    int BusThreadStarts() const { return bus_thread_starts_; }
    lorawan::MqttController* Mqtt() { return mqtt_.get(); }
    int LedImage() const { return led_image_; }
    QString StatusPanel(int index) const;
    Ui::FormTuQor* Form() { return ui_.get(); }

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

    // The Test tab.
    void ClearTestGrid();
    void ButtonStartTestClick();
    void ButtonBreakTestClick();
    QTableWidget* StringGrid1() const { return grid_; }
    QLabel* PanelResult() const { return panel_result_; }
    QLabel* PanelAction() const { return panel_action_; }
    QPushButton* ButtonBreakTest() const { return button_break_; }

    // MQTT button and status panel 2.
    void MqttButtonChanged(int image, const std::string& hint) override;
    void StatusPanel2Changed(const std::string& text) override;

  protected:
    void showEvent(QShowEvent* event) override;
    void closeEvent(QCloseEvent* event) override;

  private:
    void BuildTestTab();
    void SelectRow(int row);
    void FormCreate();
    void FormShow();
    void FormClose();
    void Timer1Timer();
    void mSetupClick();
    void mPanelDebugClick();
    void mTabSheetManulClick();
    void mGetSerNumClick();
    void mAboutClick();
    void OpenArchive(const char* file_name);
    void ButtonMqttClick();

    std::unique_ptr<Ui::FormTuQor> ui_;
    // The three status-bar labels, indexed 0 to 2; the worker fills 0 and 1, and the MQTT
    // controller fills 2.
    QLabel* panels_[3] = {};
    QTableWidget* grid_ = nullptr;
    QSplitter* splitter_test_ = nullptr;
    QWidget* panel_inf_ = nullptr;
    QLabel* panel_action_ = nullptr;
    QLabel* panel_result_ = nullptr;
    QPushButton* button_break_ = nullptr;
    // The periodic tick that polls the test unit and refreshes the controls.
    QTimer timer1_;
    // Owned here; resetting it ends the worker, so callers must not keep the raw pointer from
    // Worker() across a restart.
    std::unique_ptr<engine::TBusTuThread> worker_;
    std::unique_ptr<lorawan::MqttController> mqtt_;
    // Once true, the setup password is not asked again for the rest of the run.
    bool password_accepted_ = false;
    bool debug_flag_ = false;  // the Debug setting as the worker gets it
    // Lets the first-show work run only once, even though showEvent fires on every show.
    bool shown_ = false;
    // Set by the first close so teardown runs once, whether it comes from closeEvent or from the
    // destructor.
    bool closed_ = false;
    // The LED picture number last shown; LedImage reads it back.
    int led_image_ = 0;
    int bus_thread_starts_ = 0;
};

}  // namespace ui
