// CPU time of a station that does nothing, 20 s in each state, as a share of
// one core: the test worker with no port, with a port but no test unit
// answering (kalvet-bench with the test unit silent), connected and idle; the
// MQTT worker while the broker refuses the connection. Only this process is
// measured (the bench runs in its own); notifications run inline.
#include <netinet/in.h>
#include <sys/socket.h>
#include <time.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <functional>
#include <memory>
#include <thread>

#include "base/clock.h"
#include "base/main_thread_queue.h"
#include "engine/bus_tu_thread.h"
#include "lorawan/thread_mqtt.h"
#include "sim/bench_model.h"
#include "support/bench_process.h"

namespace {

constexpr int kSeconds = 20;

double CpuSeconds() {
    timespec ts{};
    clock_gettime(CLOCK_PROCESS_CPUTIME_ID, &ts);
    return static_cast<double>(ts.tv_sec) + static_cast<double>(ts.tv_nsec) / 1e9;
}

// Share of one core used while nothing but waiting happens.
void Measure(const char* state, const std::function<bool()>& settled) {
    for (int k = 0; k < 100 && !settled(); ++k) {
        std::this_thread::sleep_for(std::chrono::milliseconds(100));
    }
    const bool ok = settled();
    const double cpu0 = CpuSeconds();
    const auto t0 = std::chrono::steady_clock::now();
    std::this_thread::sleep_for(std::chrono::seconds(kSeconds));
    const double wall =
        std::chrono::duration<double>(std::chrono::steady_clock::now() - t0).count();
    const double cpu = CpuSeconds() - cpu0;
    std::printf("%-34s %7.3f s CPU in %5.2f s = %6.3f %% of one core%s\n", state, cpu, wall,
                100.0 * cpu / wall, ok ? "" : "  (state NOT reached)");
    std::fflush(stdout);
}

void MeasureWorker(const char* state, const std::string& device, int expected_state) {
    base::MainThreadQueue queue;
    queue.SetInline(true);
    engine::BusTuConfig config;
    config.device = device;
    engine::TBusTuThread thread(config, nullptr, base::SystemClock(), nullptr, queue);
    thread.Start();
    Measure(state, [&] { return thread.state.load() == expected_state; });
    thread.Terminate();
    thread.WaitFor();
}

// A loopback port on which nothing listens.
uint16_t RefusingPort() {
    const int s = ::socket(AF_INET, SOCK_STREAM, 0);
    sockaddr_in a{};
    a.sin_family = AF_INET;
    a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    socklen_t n = sizeof a;
    ::bind(s, reinterpret_cast<sockaddr*>(&a), sizeof a);
    ::getsockname(s, reinterpret_cast<sockaddr*>(&a), &n);
    ::close(s);
    return ntohs(a.sin_port);
}

}  // namespace

int main() {
    MeasureWorker("test worker, no port", "/dev/kalvet-no-such-port", engine::kStateOpenFailed);
    {
        testing_support::BenchProcess silent({"--fault", "tu-silent"});
        MeasureWorker("test worker, no test unit answers", silent.Path(), engine::kStateWaitingTu);
    }
    {
        testing_support::BenchProcess bench({});
        MeasureWorker("test worker, connected", bench.Path(), engine::kStateConnected);
    }
    {
        base::MainThreadQueue queue;
        queue.SetInline(true);
        lorawan::TThreadMQTT worker("127.0.0.1", RefusingPort(), nullptr, base::SystemClock(),
                                    queue);
        worker.Start();
        Measure("MQTT worker, connection refused", [&] { return worker.Attempts() >= 3; });
        std::printf("%-34s %d connection attempts\n", "", worker.Attempts());
        worker.Terminate();
        worker.WaitFor();
    }
    return 0;
}
