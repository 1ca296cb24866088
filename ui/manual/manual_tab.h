#pragma once

#include <QElapsedTimer>
#include <cstdint>
#include <memory>
#include <vector>

#include "engine/bus_tu_thread.h"
#include "tab_logic/manual_answers.h"
#include "ui/frame/tab_page.h"

class QButtonGroup;
class QGroupBox;
class QLabel;

namespace Ui {
class ManualTab;
}

namespace ui {

// The Manual mode tab: the technician drives the test unit and the device by
// hand. Every action is a job of the worker; answers come back through the
// job result (a DALI read decoded by the pending answer kind) and the test
// unit's status, which the window polls while the tab is shown.
class ManualTab : public TabPage {
    Q_OBJECT

  public:
    explicit ManualTab(QWidget* parent = nullptr);
    ~ManualTab() override;

    bool PollsTuStatus() const override { return true; }
    void UpdateControls() override;
    void TimerTick() override;

    // After the window's status line of a finished job.
    void OnJobResult(engine::TBusTuThread& t) override {
        ShowTuAnswer(t.job_result, t.current_job, t);
    }
    // The answer to the window's test-unit status poll.
    void OnTuStatus(engine::TBusTuThread& t) override { ShowTuStatus(t.status_result, t); }

    // The hot key shows the hidden configuration write for the rest of the run.
    void ShowConfigWrite();

  private:
    void ShowTuAnswer(bool success, const engine::TASK& job, engine::TBusTuThread& t);
    void ShowTuStatus(bool valid, engine::TBusTuThread& t);
    void SendBusRequest(uint8_t letter);
    // A job may be queued now. Not during a test: it would run after the
    // test, on a device switched off; say_why puts the reason in the status bar.
    bool MayRequest(bool say_why = true);
    void SendFrame(const std::vector<uint8_t>& frame);
    void QueueTuCommand(char letter, uint8_t value);
    void ReadDaliAnswer();
    bool AskDaySchedule(uint16_t index);
    void ClearAccelGps();
    void Apply(const tab_logic::ShownList& shown);
    void PaintShape(QLabel* shape, const QColor& colour);
    QButtonGroup* Buttons(QGroupBox* group);

    void RadioGroupRLedClick(int item);
    void RadioGroupGLedClick(int item);
    void RadioGroupReleClick(int item);
    // True when a radio group's click may be sent; a refused click is undone.
    bool RadioTaken(QGroupBox* box, int item);
    void SpeedButtonCfgWriteClick();
    void SpeedButtonWriteBusModeClick();
    void SpeedButtonAskBusDaySchedClick();
    void SpeedButtonWrDaySchedClick();
    void SpeedButtonAccelClick();

    std::unique_ptr<Ui::ManualTab> ui_;
    QButtonGroup* cfg_if_ = nullptr;
    QButtonGroup* wr_mode_ = nullptr;
    uint8_t pending_kind_ = 0;  // letter of the last BUS request sent, 0: none
    int tick_ = 0;              // of the periodic readings
    QElapsedTimer auto_read_;   // since the automatic DALI read was queued
};

}  // namespace ui
