/*
 * Support shared by the engine tests. Recorder turns each worker callback it overrides into a line
 * of text in a mutex-guarded list that tests search by exact text or by prefix. Rig connects a
 * TBusTuThread to the in-process bench model through SimCom, with a trigger clock, a fake
 * serial-number server and a main-thread queue. It routes the model's transmissions back to the
 * worker as uplinks. Its helpers poll a predicate while draining the queue, so a test calls Settle
 * or RunTest and then looks at events and the model.
 */
#pragma once

#include <chrono>
#include <functional>
#include <memory>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "base/main_thread_queue.h"
#include "base/virtual_clock.h"
#include "engine/bus_tu_thread.h"
#include "sim/bench_model.h"
#include "sim/sim_com.h"
#include "support/fake_ser_num_server.h"
#include "support/trigger_clock.h"

namespace testing_support {

// Records every notification as a line of text; a hook may act on them
// (it runs on the worker thread, which waits meanwhile).
class Recorder : public engine::BusTuEvents {
  public:
    using Hook = std::function<void(const std::string& event, engine::TBusTuThread& t)>;

    // Panel, debug and action lines read t.display_text during the callback, so each event holds
    // the text shown at that moment.
    void OnStatusPanel0(engine::TBusTuThread& t) override { Add("panel0 " + t.display_text, t); }
    void OnStatusPanel1(engine::TBusTuThread& t) override { Add("panel1 " + t.display_text, t); }
    void OnDebugLine(engine::TBusTuThread& t) override { Add("debug " + t.display_text, t); }
    void OnLedImage(engine::TBusTuThread& t) override {
        Add("led " + std::to_string(t.led_image), t);
    }
    void OnIdentity(engine::TBusTuThread& t) override {
        Add("identity " + std::to_string(t.Tu().Identity().stand), t);
    }
    void OnIdentityCleared(engine::TBusTuThread& t) override { Add("identity cleared", t); }
    void OnJobResult(engine::TBusTuThread& t) override {
        // For example "job L ok" after an L command succeeds.
        Add(std::string("job ") + t.current_job.letter + (t.job_result ? " ok" : " failed"), t);
    }
    void OnTuStatus(engine::TBusTuThread& t) override {
        Add(std::string("status ") + (t.status_result ? "ok" : "failed"), t);
    }
    // The step text is added only when it is not empty, as in "running 3".
    void OnStepRunning(engine::TBusTuThread& t) override {
        Add("running " + std::to_string(t.step_index) +
                (t.step_text.empty() ? "" : " " + t.step_text),
            t);
    }
    void OnStepFailed(engine::TBusTuThread& t) override {
        Add("failed " + std::to_string(t.step_index) + " " + t.step_text, t);
    }
    void OnStepPassed(engine::TBusTuThread& t) override {
        Add("passed " + std::to_string(t.step_index) + " " + t.step_text, t);
    }
    void OnTestPassed(engine::TBusTuThread& t) override {
        // The serial is read during the callback, giving for example "test passed 4711".
        Add("test passed " + std::to_string(t.sn.load()), t);
    }
    void OnActionText(engine::TBusTuThread& t) override { Add("action " + t.display_text, t); }
    // The schedule and checksum lines carry callback_argument. The schedule tests wait for -1 at a
    // normal end, -2 on a device fault, -3 after abort and -4 when the checksum is not supported.
    void OnDayRead(engine::TBusTuThread& t) override { Add("day read " + Arg(t), t); }
    void OnDaysRead(engine::TBusTuThread& t) override { Add("days read " + Arg(t), t); }
    void OnDayWritten(engine::TBusTuThread& t) override { Add("day written " + Arg(t), t); }
    void OnDaysWritten(engine::TBusTuThread& t) override { Add("days written " + Arg(t), t); }
    void OnChecksumRead(engine::TBusTuThread& t) override { Add("checksum " + Arg(t), t); }

    // Returns a copy taken under the lock, so callers can iterate while the worker keeps adding.
    std::vector<std::string> Events() {
        std::lock_guard lock(mutex_);
        return events_;
    }
    // Events that start with prefix, in order.
    std::vector<std::string> With(const std::string& prefix) {
        // Filters a copy from Events, so the lock is not held while matching.
        std::vector<std::string> out;
        for (const std::string& e : Events()) {
            if (e.rfind(prefix, 0) == 0) {
                out.push_back(e);
            }
        }
        return out;
    }
    // Matches whole lines only, unlike With.
    bool Saw(const std::string& event) {
        std::lock_guard lock(mutex_);
        for (const std::string& e : events_) {
            if (e == event)
                return true;
        }
        return false;
    }
    void Clear() {
        std::lock_guard lock(mutex_);
        events_.clear();
    }

    // Called after the event is stored and outside the lock, so a hook may query this Recorder.
    Hook hook;
    // Set on every Add to the thread that delivered the event.
    std::thread::id last_thread;

  private:
    static std::string Arg(engine::TBusTuThread& t) { return std::to_string(t.callback_argument); }
    void Add(const std::string& e, engine::TBusTuThread& t) {
        {
            std::lock_guard lock(mutex_);
            events_.push_back(e);
            last_thread = std::this_thread::get_id();
        }
        if (hook) {
            hook(e, t);
        }
    }

    std::mutex mutex_;
    std::vector<std::string> events_;
};

// The worker on the in-process bench, virtual time, notifications inline.
struct Rig {
    TriggerClock clock{100000};
    sim::BenchModel model;
    base::MainThreadQueue queue;
    Recorder events;
    FakeServer server;
    sim::SimCom* port = nullptr;
    std::unique_ptr<engine::TBusTuThread> thread;

    // inline_calls sets whether the queue runs posted main-thread calls at once.
    explicit Rig(sim::DeviceProfile profile = {}, engine::BusTuConfig config = {},
                 bool inline_calls = true)
        : model(profile, true) {
        queue.SetInline(inline_calls);
        // The worker takes ownership of the port. The raw pointer stays valid only while thread
        // exists.
        auto com = std::make_unique<sim::SimCom>(model, clock);
        port = com.get();
        thread =
            std::make_unique<engine::TBusTuThread>(config, std::move(com), clock, &events, queue);
        thread->serial_numbers = server.Factory();
        model.SetOperator(true);
        // The network server hears the device: the uplink handler's hand-over.
        model.SetTransmitHandler([this](uint32_t sn, int rssi, double snr) {
            thread->OfferUplink(static_cast<int32_t>(sn), rssi, snr);
        });
    }

    // Stops and joins the worker before the model, clock and queue it uses are destroyed.
    ~Rig() {
        thread->Terminate();
        thread->WaitFor();
    }

    // Polls in real steady time, not the trigger clock. It drains the queue between checks, sleeps
    // 200 µs, and gives up after ms, two minutes by default.
    bool WaitUntil(const std::function<bool()>& pred, int ms = 120000) {
        const auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(ms);
        while (!pred()) {
            if (std::chrono::steady_clock::now() > deadline) {
                return false;
            }
            queue.Drain();
            std::this_thread::sleep_for(std::chrono::microseconds(200));
        }
        return true;
    }

    // Any state at or beyond kStateConnected counts as connected.
    bool Connected() { return thread->state.load() >= engine::kStateConnected; }

    // Starts the worker and waits until it is connected and idle (a status
    // job went through after its connection commands); clears the events.
    bool Settle() {
        if (!thread->Started()) {
            thread->Start();
        }
        if (!WaitUntil([&] { return Connected(); })) {
            return false;
        }
        events.Clear();
        // A status job goes through only after the connection's own commands, so "status ok" marks
        // an idle worker.
        thread->QueueTuCommand('S', 0, nullptr);
        if (!WaitUntil([&] { return events.Saw("status ok"); })) {
            return false;
        }
        events.Clear();
        return true;
    }

    // Starts the worker (if needed), runs one automatic test to its end.
    bool RunTest() {
        if (!Settle()) {
            return false;
        }
        thread->RequestTest();
        // A run has ended on an error action, a test-passed line or a step failed with -1. The
        // worker must also be back at kStateConnected with no start request pending, so the next
        // call starts from idle.
        return WaitUntil([&] {
            const bool ended = events.Saw("action Ошибка...") ||
                               !events.With("test passed").empty() || events.Saw("failed -1 ");
            return ended && thread->state.load() == engine::kStateConnected &&
                   !thread->start_request.load();
        });
    }

    // The "passed"/"failed" lines of the last run.
    std::vector<std::string> Outcomes() {
        std::vector<std::string> out;
        for (const std::string& e : events.Events()) {
            if (e.rfind("passed ", 0) == 0 || e.rfind("failed ", 0) == 0) {
                out.push_back(e);
            }
        }
        return out;
    }
};

}  // namespace testing_support
