// Writes and reads the whole 366-day schedule through kalvet-bench on a
// pseudo-terminal with the 9600-baud wire delay on, day by day and eight
// days at a time, and prints the time taken beside the wire-time limit:
// every byte that crossed the line divided by 872.7 bytes/s (9600 baud,
// 11 bits a byte).
#include <algorithm>
#include <chrono>
#include <cstdio>
#include <functional>

#include "base/clock.h"
#include "benchmarks/counting_com.h"
#include "link/bus_device.h"
#include "link/com.h"
#include "link/test_unit_link.h"
#include "support/bench_process.h"

namespace {

using benchmarks::CountingCom;

class Host : public tulink::LinkHost {
  public:
    void LogLine(const std::string&) override {}
    bool StopRequested() override { return false; }
    bool Terminated() override { return false; }
};

constexpr double kBytesPerSecond = 9600.0 / 11.0;  // 872.7

}  // namespace

int main() {
    using tulink::BusDevice;
    testing_support::BenchProcess bench({});
    CountingCom port;
    Host host;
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

    std::printf("%-22s %9s %8s %10s %7s\n", "transfer", "time, s", "bytes", "wire, s", "ratio");
    struct Run {
        const char* name;
        bool write;
        bool groups;
    };
    const Run runs[] = {{"write, single-day", true, false},
                        {"read, single-day", false, false},
                        {"write, eight-day", true, true},
                        {"read, eight-day", false, true}};
    int failures = 0;
    for (const Run& r : runs) {
        port.bytes = 0;
        const auto start = std::chrono::steady_clock::now();
        const bool ok = transfer(r.write, r.groups);
        const double seconds =
            std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
        const double wire = static_cast<double>(port.bytes) / kBytesPerSecond;
        std::printf("%-22s %9.2f %8llu %10.2f %7.2f%s\n", r.name, seconds,
                    static_cast<unsigned long long>(port.bytes), wire, seconds / wire,
                    ok ? "" : "  FAILED");
        failures += ok ? 0 : 1;
    }
    tu.TuRelay(0);
    return failures == 0 ? 0 : 1;
}
