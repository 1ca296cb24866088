// Writes and reads the whole 366-day schedule through kalvet-bench on a
// pseudo-terminal with the 9600-baud wire delay on, day by day and eight
// days at a time, and prints the time taken beside the wire-time limit
// (every byte that crossed the line divided by 872.7 bytes/s: 9600 baud,
// 11 bits a byte) and beside the ideal of this design (see link_figures.h),
// with the frames sent, the repeated status polls and the time-outs.
//
//   schedule_transfer_bench [--hog N]   N threads keep the processor busy
#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <functional>
#include <memory>
#include <string>

#include "base/clock.h"
#include "benchmarks/counting_com.h"
#include "benchmarks/cpu_hog.h"
#include "benchmarks/link_figures.h"
#include "link/bus_device.h"
#include "link/com.h"
#include "link/test_unit_link.h"
#include "support/bench_process.h"

namespace {

using benchmarks::CountingCom;

class Host : public tulink::LinkHost {
  public:
    explicit Host(CountingCom& port) : port_(port) {}
    void LogLine(const std::string& line) override { port_.SeeLine(line); }
    bool StopRequested() override { return false; }
    bool Terminated() override { return false; }
    base::WakeSignal& StopSignal() override { return stop_; }

  private:
    CountingCom& port_;
    base::WakeSignal stop_;
};

}  // namespace

int main(int argc, char** argv) {
    using tulink::BusDevice;
    int hog_threads = 0;
    for (int i = 1; i < argc; ++i) {
        if (std::string(argv[i]) == "--hog" && i + 1 < argc) {
            hog_threads = std::atoi(argv[++i]);
        } else {
            std::fprintf(stderr, "usage: schedule_transfer_bench [--hog THREADS]\n");
            return 2;
        }
    }
    testing_support::BenchProcess bench({});
    CountingCom port;
    Host host(port);
    tulink::TestUnitLink tu(port, base::SystemClock(), host);
    BusDevice bus(tu);
    port.SetBaudIndex(6);
    port.SetTimeout(200);
    tu.SetReplyTimeout(200);
    if (bench.Path().empty() || !port.Open(bench.Path()) || !tu.Handshake()) {
        std::fprintf(stderr, "no bench\n");
        return 1;
    }
    tu.TuRelay(1);
    base::SystemClock().Sleep(400);
    bus.Retry(&BusDevice::BusSetMode, 2000u, tulink::kModeManual, 0);
    for (size_t i = 0; i < bus.schedule_table.size(); ++i) {
        bus.schedule_table[i] = static_cast<uint8_t>(i * 7 + 3);
    }

    auto transfer = [&](bool write, bool groups) {
        bool ok = true;
        for (uint16_t day = 0; day <= 365 && ok; ++day) {
            if (groups && 365 - day >= 8) {
                ok = write ? bus.Retry(&BusDevice::BusWriteDays8, 2000u, day)
                           : bus.Retry(&BusDevice::BusReadDays8, 2000u, day);
                if (ok && !write) {
                    ok = std::equal(bus.group_buffer.begin(), bus.group_buffer.end(),
                                    bus.schedule_table.begin() + day * tulink::kDayRecordSize);
                }
                day += 7;
            } else if (write) {
                std::copy_n(bus.schedule_table.begin() + day * tulink::kDayRecordSize,
                            tulink::kDayRecordSize, bus.DayBuffer());
                ok = bus.Retry(&BusDevice::BusWriteDay, 2000u, day);
            } else {
                ok = bus.Retry(&BusDevice::BusReadDay, 2000u, day) &&
                     std::equal(bus.DayBuffer(), bus.DayBuffer() + tulink::kDayRecordSize,
                                bus.schedule_table.begin() + day * tulink::kDayRecordSize);
            }
        }
        if (ok && write) {
            ok = bus.Retry(&BusDevice::BusFinishSchedule, 2000u);
        }
        return ok;
    };

    std::unique_ptr<benchmarks::CpuHog> hog;
    if (hog_threads > 0) {
        hog = std::make_unique<benchmarks::CpuHog>(hog_threads);
        std::printf("with %d threads keeping the processor busy\n", hog_threads);
    }
    benchmarks::PrintFiguresHeader("");
    int failures = 0;
    for (const benchmarks::TransferJob& r : benchmarks::kTransferJobs) {
        port.ResetCounts();
        const auto start = std::chrono::steady_clock::now();
        const bool ok = transfer(r.write, r.groups);
        const double seconds =
            std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
        benchmarks::PrintFigures("", r.name, seconds, port.Counts(), ok);
        failures += ok ? 0 : 1;
    }
    tu.TuRelay(0);
    return failures == 0 ? 0 : 1;
}
