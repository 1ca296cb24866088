#pragma once

#include <cstdio>

#include "benchmarks/counting_com.h"
#include "sim/bench_model.h"

namespace benchmarks {

// The line at 9600 baud, 11 bits a byte (start, 8 data, 2 stop).
inline constexpr double kByteSeconds = 11.0 / 9600.0;

// Every byte that crossed the line, back to back: no transfer can be faster.
inline double WireSeconds(const LinkCounts& c) {
    return static_cast<double>(c.bytes) * kByteSeconds;
}

// The best this design can do with these frames on the bench: every frame
// on the wire, the bench's test-unit delay before each answer, and for each
// answer not ready at the first status poll one re-poll 50 ms after the
// start of the first (which replaces the first poll's own exchange).
inline double IdealSeconds(const LinkCounts& c) {
    const double tu_delay = sim::BenchTimings{}.tu_latency / 1000.0;
    const double status_exchange = 15 * kByteSeconds + tu_delay;
    return WireSeconds(c) + static_cast<double>(c.frames) * tu_delay +
           static_cast<double>(c.not_ready) * (0.050 - status_exchange);
}

// The four whole-table transfers every schedule benchmark measures.
struct TransferJob {
    const char* name;
    bool write;
    bool groups;
};
inline constexpr TransferJob kTransferJobs[] = {{"write, single-day", true, false},
                                                {"read, single-day", false, false},
                                                {"write, eight-day", true, true},
                                                {"read, eight-day", false, true}};

inline void PrintFiguresHeader(const char* prefix) {
    std::printf("%s%-20s %8s %8s %8s %6s %6s %7s %8s %9s\n", prefix, "transfer", "time, s",
                "wire, s", "ideal, s", "×wire", "×ideal", "frames", "re-polls", "time-outs");
}

inline void PrintFigures(const char* prefix, const char* name, double seconds, const LinkCounts& c,
                         bool ok) {
    const double wire = WireSeconds(c);
    const double ideal = IdealSeconds(c);
    std::printf("%s%-20s %8.2f %8.2f %8.2f %6.3f %6.3f %7llu %8llu %9llu%s\n", prefix, name,
                seconds, wire, ideal, seconds / wire, seconds / ideal,
                static_cast<unsigned long long>(c.frames),
                static_cast<unsigned long long>(c.RepeatedPolls()),
                static_cast<unsigned long long>(c.timeouts), ok ? "" : "  FAILED");
}

}  // namespace benchmarks
