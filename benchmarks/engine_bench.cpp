// Figures of the test worker against kalvet-bench on a pseudo-terminal with
// the 9600-baud wire delay on, in real time:
//  (a) the whole 13-step automatic test, beside the waits the steps require;
//  (b) the CPU time of a connected, idle worker over 10 s;
//  (c) schedule read and write jobs, beside the wire-time limit and the
//      ideal of this design (see link_figures.h), with the frames sent, the
//      repeated status polls and the time-outs.
#include <time.h>

#include <atomic>
#include <chrono>
#include <cstdio>
#include <sstream>
#include <thread>

#include "base/clock.h"
#include "base/main_thread_queue.h"
#include "benchmarks/counting_com.h"
#include "benchmarks/link_figures.h"
#include "engine/bus_tu_thread.h"
#include "link/com.h"
#include "support/bench_process.h"
#include "support/uplink_relay.h"

namespace {

using benchmarks::CountingCom;

class Events : public engine::BusTuEvents {
  public:
    explicit Events(CountingCom*& port) : port_(port) {}
    void OnDebugLine(engine::TBusTuThread& t) override {
        if (port_ != nullptr) {
            port_->SeeLine(t.display_text);
        }
    }
    void OnTestPassed(engine::TBusTuThread&) override { passed = true; }
    void OnStepFailed(engine::TBusTuThread& t) override {
        failed = true;
        std::fprintf(stderr, "step %d failed: %s\n", t.step_index, t.step_text.c_str());
    }
    void OnDayRead(engine::TBusTuThread& t) override { Last(t); }
    void OnDayWritten(engine::TBusTuThread& t) override { Last(t); }
    void Last(engine::TBusTuThread& t) {
        if (t.callback_argument < 0)
            result = t.callback_argument;
    }
    std::atomic<bool> passed{false};
    std::atomic<bool> failed{false};
    std::atomic<int> result{0};

  private:
    CountingCom*& port_;
};

class Server : public engine::SerialNumberRequest {
  public:
    bool Request(const std::string&, int, uint32_t) override { return true; }
    std::string AnswerLine() const override { return "900001"; }
    std::string ErrorText() const override { return ""; }
};

double CpuSeconds() {
    timespec ts{};
    clock_gettime(CLOCK_PROCESS_CPUTIME_ID, &ts);
    return static_cast<double>(ts.tv_sec) + static_cast<double>(ts.tv_nsec) / 1e9;
}

// The waits the steps make by themselves (ms): step 0: 500; step 3: 500 +
// 2000; step 4: 3 x 4000; step 5: 4000 + 500 + 500; step 6: 200; step 7: 3000.
constexpr double kFixedWaits = 23.2;

}  // namespace

int main() {
    testing_support::BenchProcess bench({"--operator"});
    if (bench.Path().empty()) {
        std::fprintf(stderr, "no bench\n");
        return 1;
    }
    base::MainThreadQueue queue;
    auto port = std::make_unique<CountingCom>();
    CountingCom* counting = port.get();
    Events events(counting);
    engine::BusTuConfig config;
    config.device = bench.Path();
    engine::TBusTuThread thread(config, std::move(port), base::SystemClock(), &events, queue);
    thread.serial_numbers = [] { return std::make_unique<Server>(); };

    testing_support::UplinkRelay uplinks(
        bench, [&](int32_t sn, int rssi, double snr) { thread.OfferUplink(sn, rssi, snr); });
    thread.Start();
    queue.DrainUntil([&] { return thread.state.load() >= engine::kStateConnected; }, 10000);

    // (a) The automatic test.
    thread.RequestTest();
    queue.DrainUntil([&] { return events.passed || events.failed; }, 300000);
    queue.DrainUntil([&] { return thread.state.load() == engine::kStateConnected; }, 10000);
    const double run = base::Elapsed(thread.test_start_tick, thread.test_end_tick) / 1000.0;
    std::printf(
        "(a) automatic test: %s in %.2f s; the steps' own waits: %.2f s "
        "(+ cover and join polls); overhead %.2f s\n",
        events.passed ? "passed" : "FAILED", run, kFixedWaits, run - kFixedWaits);

    // (b) Idle CPU.
    const double cpu0 = CpuSeconds();
    const auto t0 = std::chrono::steady_clock::now();
    std::this_thread::sleep_for(std::chrono::seconds(10));
    const double wall =
        std::chrono::duration<double>(std::chrono::steady_clock::now() - t0).count();
    const double cpu = CpuSeconds() - cpu0;
    std::printf("(b) idle connected worker: %.3f s CPU in %.2f s = %.2f %% of one core\n", cpu,
                wall, 100.0 * cpu / wall);

    // (c) Schedule jobs.
    auto& table = thread.Bus().schedule_table;
    for (size_t k = 0; k < table.size(); ++k) {
        table[k] = static_cast<uint8_t>(k * 5 + 1);
    }
    benchmarks::PrintFiguresHeader("(c) ");
    for (const benchmarks::TransferJob& j : benchmarks::kTransferJobs) {
        thread.group_operations = j.groups;
        events.result = 0;
        counting->ResetCounts();
        const auto start = std::chrono::steady_clock::now();
        if (j.write) {
            thread.QueueScheduleWrite(0, 365);
        } else {
            thread.QueueScheduleRead(0, 365);
        }
        queue.DrainUntil([&] { return events.result.load() != 0; }, 600000);
        const double seconds =
            std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
        benchmarks::PrintFigures("    ", j.name, seconds, counting->Counts(),
                                 events.result.load() == engine::kScheduleDone);
        queue.DrainUntil([&] { return thread.state.load() == engine::kStateConnected; }, 10000);
    }
    uplinks.Stop();
    thread.Terminate();
    thread.WaitFor();
    return 0;
}
