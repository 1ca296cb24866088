#pragma once

#include <atomic>
#include <cstdint>
#include <functional>
#include <memory>
#include <string>

#include "base/clock.h"
#include "base/signalled_flag.h"
#include "base/thread.h"
#include "base/wake_signal.h"
#include "config/serial_log.h"
#include "engine/bus_tu_events.h"
#include "engine/serial_number_request.h"
#include "engine/task_list.h"
#include "engine/test_result.h"
#include "engine/test_settings.h"
#include "link/bus_device.h"
#include "link/com.h"
#include "link/link_host.h"
#include "link/test_unit_link.h"

namespace engine {

// Worker states.
enum BusTuState : int {
    kStateOpening = 1,
    kStateOpenFailed = 2,  // the port cannot be opened; tried again every kReopenWaitMs
    kStateTerminated = 3,
    kStateWaitingTu = 4,
    kStateConnected = 6,
    kStateTuCommand = 7,
    kStateScheduleRead = 8,
    kStateScheduleWrite = 9,
    kStateScheduleChecksum = 10,
    kStateTesting = 11,
};

// Schedule job results (callback argument at the end of a job).
inline constexpr int kScheduleDone = -1;
inline constexpr int kScheduleFailed = -2;
inline constexpr int kScheduleStopped = -3;
inline constexpr int kScheduleNoChecksum = -4;

// How the worker is set up when the window creates it.
struct BusTuConfig {
    uint32_t timeout = 200;   // reply time-out, ms (the window clamps it to 50..5000)
    int port_number = 1;      // ComPort: /dev/ttyS{n-1}
    std::string device;       // ComDevice: wins over the number when set
    bool debug = false;       // write bus.log
    std::string data_folder;  // where bus.log goes
};

// The one thread that talks to the test unit: opens the port, waits for the
// test unit, serves the window's jobs, runs the automatic test on request,
// and reconnects after a lost link. Reports through BusTuEvents on the main
// thread.
class TBusTuThread : public base::Thread, public tulink::LinkHost {
  private:
    // Raised by the stop requests and the uplink hand-over: ends the waits
    // inside commands and steps. Declared first: abort refers to it.
    base::WakeSignal wake_;

  public:
    // Pause between attempts to open a port that cannot be opened.
    static constexpr uint32_t kReopenWaitMs = 3000;

    // port: the serial port to own (null: a real COM); events may be null.
    TBusTuThread(const BusTuConfig& config, std::unique_ptr<tulink::COM> port, base::Clock& clock,
                 BusTuEvents* events, base::MainThreadQueue& queue = base::MainQueue());
    ~TBusTuThread() override;

    // Window side.
    // False (nothing requested) while a test runs or a schedule job runs or
    // waits: a test queued behind a transfer would start later by itself.
    bool RequestTest();
    // A schedule read, write or checksum job runs or waits in the queue.
    bool ScheduleJobActive() const { return schedule_jobs_.load() > 0; }
    void QueueTuCommand(char letter, uint8_t count, const uint8_t* data);
    void QueueScheduleRead(uint16_t first, uint16_t last);
    void QueueScheduleWrite(uint16_t first, uint16_t last);
    void QueueScheduleChecksum();
    // The window is going away: no more notifications.
    void DetachEvents() { events_.store(nullptr); }
    // The uplink handler: an uplink of the device with this S/N was heard.
    // Taken only while a test runs and for the device under test.
    bool OfferUplink(int32_t sn, int rssi, double snr);
    // The MQTT glue: a session with the broker stands (again) and the broker
    // has taken its subscription. An uplink sent while the session was down
    // is lost, so a transmitter step waiting through it asks again.
    void MqttSessionStarted();

    // The terminate request also wakes an idle or waiting worker.
    void Terminate() override {
        base::Thread::Terminate();
        wake_.Raise();
        work_.Raise();
    }

    // LinkHost. Log lines are handed to the window without waiting for it.
    void LogLine(const std::string& text) override;
    bool StopRequested() override;
    // Not while the end of a test switches the device off (see EndTest).
    bool Terminated() override { return base::Thread::Terminated() && !switching_off_; }
    base::WakeSignal& StopSignal() override { return wake_; }

    // One line for the debug list, handed over without waiting (in order
    // with the notifications).
    void DebugLine(const std::string& text);
    // Waits ms; false as soon as a stop is requested.
    bool Delay(uint32_t ms);

    // State and results the window reads (in notifications, or polled).
    std::atomic<int> state{kStateOpening};
    std::atomic<bool> start_request{false};
    base::SignalledFlag abort{wake_};  // setting it wakes the worker's waits
    std::atomic<int32_t> sn{0};
    std::atomic<int> uplink_rssi{0};
    std::atomic<double> uplink_snr{0.0};
    std::atomic<bool> uplink_received{false};
    std::atomic<int> schedule_progress{0};
    std::atomic<bool> group_operations{false};

    // Written and read on the main thread only (in the notifications).
    std::string display_text;
    int led_image = 0;
    bool status_result = false;
    int step_index = 0;
    std::string step_text;
    FailureKind failure_kind = FailureKind::Device;  // of the step that failed
    TASK current_job;
    bool job_result = false;
    int callback_argument = 0;
    uint32_t duration_s = 0;  // of the last schedule job
    bool sn_obtained = false;
    uint16_t i0 = 0;
    uint16_t i = 0;
    TEST_RESULT test_result;
    TestSettings settings;
    int sn_attempts = 1;
    int sn_timeout_s = 5;
    uint32_t test_start_tick = 0;
    uint32_t test_end_tick = 0;
    SerialNumberFactory serial_numbers;  // null: the server cannot be reached

    tulink::TestUnitLink& Tu() { return tu_; }
    tulink::BusDevice& Bus() { return bus_; }
    tulink::COM& Port() { return *port_; }
    base::Clock& Clock() { return clock_; }
    bool HasBusLog() const { return bus_log_ != nullptr; }

  protected:
    void Execute() override;

  private:
    using Callback = void (BusTuEvents::*)(TBusTuThread&);
    void Notify(Callback callback);
    void SetDisplay(const std::string& text, Callback callback);
    void ActionText(const std::string& text);

    static bool IsStatusPoll(char letter, uint8_t count) { return letter == 'S' && count == 0; }
    void QueueJob(int32_t kind, uint16_t first, uint16_t last);
    void ServeJobs();
    // Opens the port, trying again every kReopenWaitMs while it cannot be
    // opened; false on a terminate request.
    bool OpenPort();
    // Ends a schedule job: duration, result through the callback.
    void ScheduleEnd(int result, Callback callback);
    void TuCommandJob(const TASK& task);

    // The automatic test.
    void RunTest();
    // Passed: green; a device fault: red; the test unit lost: both off
    // (no verdict). The device is switched off in every case.
    enum class RunEnd { Passed, Failed, NoVerdict };
    void EndTest(RunEnd end);
    bool RunStep(int k);
    bool StepPass(const std::string& text);
    bool StepFail(const std::string& text);
    bool Step0Board();
    bool Step1Light();
    bool Step2Voltage();
    bool Step3Current();
    bool Step4Moso();
    bool Step5Philips();
    bool Step6GetSerial();
    bool Step7WriteSerial();
    bool Step8Join();
    bool Step9Receiver();
    bool Step10Transmitter();
    bool Step11Accelerometer();
    bool Step12Gps();
    bool VersionCheck();
    // Reads the position record every 100 ms for at most 300 s until ready()
    // says so; Ended: stopped, or the reading failed (already reported).
    enum class PollResult { Ready, TimeUp, Ended };
    PollResult PollPosition(const std::string& error,
                            const std::function<bool(const tulink::BusPosition&, uint32_t)>& ready);
    bool MeasureU10(const std::string& suffix, uint16_t min, uint16_t max, uint16_t& value);

    // Schedule jobs.
    bool SchedulePreamble();
    void SchedulePowerOff();
    void ScheduleRead(const TASK& task);
    void ScheduleWrite(const TASK& task);
    void ScheduleChecksum();
    bool UseGroups(uint16_t day, uint16_t last);
    void Progress(uint16_t day, uint16_t first, uint16_t last);

    BusTuConfig config_;
    std::unique_ptr<tulink::COM> port_;
    base::Clock& clock_;
    std::atomic<BusTuEvents*> events_;
    tulink::TestUnitLink tu_;
    tulink::BusDevice bus_;
    std::unique_ptr<config::SERIAL_LOG> bus_log_;
    TASK_LIST tasks_;
    std::atomic<bool> status_queued_{false};  // a status job waits in the queue
    std::atomic<int> schedule_jobs_{0};       // schedule jobs queued or running
    std::atomic<uint32_t> mqtt_sessions_{0};  // sessions started, see MqttSessionStarted
    base::WakeSignal work_;  // raised when a job, a start request or a stop arrives
    uint32_t job_start_tick_ = 0;
    bool switching_off_ = false;  // worker thread only
};

}  // namespace engine
