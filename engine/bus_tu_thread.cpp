#include "engine/bus_tu_thread.h"

#include <algorithm>

namespace engine {

TBusTuThread::TBusTuThread(const BusTuConfig& config, std::unique_ptr<tulink::COM> port,
                           base::Clock& clock, BusTuEvents* events, base::MainThreadQueue& queue)
    : base::Thread(queue),
      config_(config),
      port_(port ? std::move(port) : std::make_unique<tulink::COM>()),
      clock_(clock),
      events_(events),
      tu_(*port_, clock, *this),
      bus_(tu_) {
    const int number = config_.port_number < 1 ? 1 : config_.port_number;
    port_->SetPortNumber(number - 1);
    if (!config_.device.empty()) {
        port_->SetDeviceName(config_.device);
    }
    port_->SetTimeout(config_.timeout);
    port_->SetBaudIndex(6);  // 9600 baud, 8 data bits, no parity, 2 stop bits
    port_->SetClock(clock);
    tu_.SetReplyTimeout(config_.timeout);
    if (config_.debug) {
        bus_log_ = std::make_unique<config::SERIAL_LOG>(config_.data_folder + "bus.log");
        bus_log_->Open(true);
    }
}

TBusTuThread::~TBusTuThread() {
    Terminate();
    WaitFor();
    port_->Close();
}

void TBusTuThread::Notify(Callback callback) {
    Synchronize([this, callback] {
        if (BusTuEvents* events = events_.load()) {
            (events->*callback)(*this);
        }
    });
}

void TBusTuThread::SetDisplay(const std::string& text, Callback callback) {
    Synchronize([this, text, callback] {
        display_text = text;
        if (BusTuEvents* events = events_.load()) {
            (events->*callback)(*this);
        }
    });
}

void TBusTuThread::DebugLine(const std::string& text) {
    // Nothing in the worker depends on the window having shown it.
    Queue().Post([this, text] {
        display_text = text;
        if (BusTuEvents* events = events_.load()) {
            events->OnDebugLine(*this);
        }
    });
}

void TBusTuThread::LogLine(const std::string& text) {
    DebugLine(text);
    if (bus_log_) {
        bus_log_->WriteText(text);
    }
}

void TBusTuThread::ActionText(const std::string& text) {
    SetDisplay(text, &BusTuEvents::OnActionText);
}

bool TBusTuThread::StopRequested() {
    return abort.load() || Terminated();
}

bool TBusTuThread::Delay(uint32_t ms) {
    return tu_.WaitUntil(clock_.Tick(), ms);
}

bool TBusTuThread::RequestTest() {
    if (state.load() == kStateTesting || ScheduleJobActive()) {
        return false;
    }
    start_request = true;
    work_.Raise();
    return true;
}

void TBusTuThread::QueueTuCommand(char letter, uint8_t count, const uint8_t* data) {
    // The status answer is the same however often it is asked: at most one
    // status job waits, so a window polling during a long run or a silent
    // test unit leaves no backlog behind.
    if (IsStatusPoll(letter, count) && status_queued_.exchange(true)) {
        return;
    }
    TASK task;
    task.kind = kTaskTuCommand;
    task.letter = letter;
    task.count = std::min<uint8_t>(count, sizeof task.data);
    if (data != nullptr) {
        std::copy(data, data + task.count, task.data);
    }
    tasks_.PushTask(task);
    work_.Raise();
}

void TBusTuThread::QueueJob(int32_t kind, uint16_t first, uint16_t last) {
    TASK task;
    task.kind = kind;
    task.first_day = first;
    task.last_day = last;
    schedule_jobs_.fetch_add(1);
    tasks_.PushTask(task);
    work_.Raise();
}

void TBusTuThread::QueueScheduleRead(uint16_t first, uint16_t last) {
    QueueJob(kTaskScheduleRead, first, last);
}

void TBusTuThread::QueueScheduleWrite(uint16_t first, uint16_t last) {
    QueueJob(kTaskScheduleWrite, first, last);
}

void TBusTuThread::QueueScheduleChecksum() {
    QueueJob(kTaskScheduleChecksum, 0, 0);
}

bool TBusTuThread::OfferUplink(int32_t uplink_sn, int rssi, double snr) {
    if (state.load() != kStateTesting || uplink_sn != sn.load()) {
        return false;
    }
    uplink_rssi.store(rssi, std::memory_order_relaxed);
    uplink_snr.store(snr, std::memory_order_relaxed);
    // The values before the flag: the worker reads them after seeing it.
    uplink_received.store(true, std::memory_order_release);
    wake_.Raise();
    return true;
}

void TBusTuThread::MqttSessionStarted() {
    mqtt_sessions_.fetch_add(1);
    wake_.Raise();
}

void TBusTuThread::Execute() {
    // Idle waits end on a job, a start request or a stop; this only bounds them.
    static constexpr uint32_t kIdleWaitMs = 1000;
    while (true) {
        state = kStateOpening;
        tu_.SetLinkLost(false);
        led_image = 0;
        Notify(&BusTuEvents::OnLedImage);
        tu_.ClearIdentity();
        Notify(&BusTuEvents::OnIdentityCleared);
        port_->Close();
        SetDisplay("Открытие порта...", &BusTuEvents::OnStatusPanel0);
        SetDisplay("", &BusTuEvents::OnStatusPanel1);
        DebugLine("Открытие порта...");

        if (!OpenPort()) {
            state = kStateTerminated;
            return;
        }
        port_->SetDtr(false);
        port_->SetRts(true);

        SetDisplay("Порт: OK...", &BusTuEvents::OnStatusPanel0);
        DebugLine("Порт: OK...");
        led_image = 2;
        Notify(&BusTuEvents::OnLedImage);
        state = kStateWaitingTu;
        DebugLine("Ожидание подключения ТУ ...");
        SetDisplay("Ожидание подключения ТУ ...", &BusTuEvents::OnStatusPanel1);

        if (tu_.Handshake()) {
            state = kStateConnected;
            SetDisplay("ТУ подключено ...", &BusTuEvents::OnStatusPanel1);
            DebugLine("ТУ подключено ...");
            led_image = 1;
            Notify(&BusTuEvents::OnLedImage);
            Notify(&BusTuEvents::OnIdentity);
            tu_.TuGreenLed(0);
            tu_.TuRedLed(0);
            // A program that crashed or was killed during a test left the
            // device powered: nothing is tested now, so it is switched off.
            tu_.TuRelay(0);
        }

        while (!tu_.LinkLost()) {
            if (Terminated()) {
                port_->SetDtr(false);
                port_->SetRts(false);
                port_->Close();
                state = kStateTerminated;
                return;
            }
            if (start_request.exchange(false)) {
                state = kStateTesting;
                RunTest();
            }
            state = kStateConnected;
            abort = false;
            ServeJobs();
            state = kStateConnected;
            // Idle: wait for work without waking every millisecond.
            work_.Take();
            if (tasks_.Count() == 0 && !start_request.load() && !Terminated()) {
                clock_.Wait(work_, kIdleWaitMs);
            }
        }
    }
}

bool TBusTuThread::OpenPort() {
    std::string shown;
    while (!port_->Open()) {
        // The reason stays in view (a pulled adapter, another program, no
        // permission) while the worker tries again, so a station recovers
        // on its own when the cable is back.
        const std::string text = "Порт " + port_->DeviceName() + ": " + port_->ErrorText();
        if (text != shown) {
            DebugLine(text);
            SetDisplay(text, &BusTuEvents::OnStatusPanel0);
            shown = text;
        }
        state = kStateOpenFailed;
        if (!base::WaitUnlessStopped(clock_, kReopenWaitMs, wake_,
                                     [this] { return Terminated(); })) {
            return false;
        }
    }
    return true;
}

void TBusTuThread::ServeJobs() {
    TASK task;
    // A lost link ends the pass at once (the jobs stay queued): the worker
    // reconnects first instead of spending a time-out on every waiting job.
    while (!Terminated() && !tu_.LinkLost() && tasks_.PopTask(task)) {
        if (task.kind == kTaskTuCommand && IsStatusPoll(task.letter, task.count)) {
            status_queued_ = false;
        }
        switch (task.kind) {
            case kTaskTuCommand:
                state = kStateTuCommand;
                TuCommandJob(task);
                break;
            case kTaskScheduleRead:
                state = kStateScheduleRead;
                ScheduleRead(task);
                break;
            case kTaskScheduleWrite:
                state = kStateScheduleWrite;
                ScheduleWrite(task);
                break;
            case kTaskScheduleChecksum:
                state = kStateScheduleChecksum;
                ScheduleChecksum();
                break;
            default:
                break;  // other kinds are dropped
        }
        if (task.kind != kTaskTuCommand) {
            schedule_jobs_.fetch_sub(1);
        }
    }
}

void TBusTuThread::TuCommandJob(const TASK& task) {
    current_job = task;
    bool ok = false;
    switch (task.letter) {
        case 'D':
            ok = tu_.TuDaliSend(task.data, task.count);
            break;
        case 'G':
            ok = tu_.TuGreenLed(task.data[0]);
            break;
        case 'L':
            ok = tu_.TuRelay(task.data[0]);
            break;
        case 'R':
            ok = tu_.TuRedLed(task.data[0]);
            break;
        case 'd':
            ok = tu_.TuDaliFetch();
            break;
        case 'S':
            status_result = tu_.TuStatus();
            Notify(&BusTuEvents::OnTuStatus);
            return;
        default:
            ok = false;
            break;
    }
    job_result = ok;
    Notify(&BusTuEvents::OnJobResult);
}

}  // namespace engine
