// kalvet-bench: a simulated test unit with a BUS device in it, on a
// pseudo-terminal. Prints the device path as its first line, then one reply
// line per control command read from standard input:
//   press | cover | uncover | fault NAME | fault -NAME | clear |
//   operator on|off | button SECONDS | state | new-device | quit
#include <signal.h>
#include <unistd.h>

#include <atomic>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <string>
#include <vector>

#include "base/clock.h"
#include "sim/bench_http_server.h"
#include "sim/bench_model.h"
#include "sim/pty_bench.h"
#include "sim/uplink_publisher.h"

namespace {

std::atomic<bool> g_stop{false};

void OnSignal(int) {
    g_stop = true;
}

void Usage() {
    std::fprintf(stderr,
                 "usage: kalvet-bench [--link PATH] [--no-wire-delay] [--operator]\n"
                 "                    [--button-every SECONDS] [--fault NAME]... [--sn N]\n"
                 "                    [--version MAJOR.MINOR] [--type N] [--stand N]\n"
                 "                    [--philips] [--quit-on-eof] [--list-faults]\n"
                 "                    [--mqtt-host HOST] [--mqtt-port N] [--mqtt-user USER]\n"
                 "                    [--mqtt-password PASSWORD] [--app-id ID]\n"
                 "                    [--http-port N] [--installer FILE]\n");
}

}  // namespace

int main(int argc, char** argv) {
    sim::DeviceProfile profile;
    bool wire_delay = true;
    bool operator_on = false;
    bool quit_on_eof = false;
    unsigned button_every = 0;
    std::string link_path;
    std::vector<std::string> faults;
    sim::UplinkPublisher::Options mqtt;
    bool use_mqtt = false;
    int http_port = -1;
    std::string installer;

    for (int i = 1; i < argc; ++i) {
        const std::string a = argv[i];
        auto value = [&]() -> std::string {
            if (i + 1 >= argc) {
                Usage();
                std::exit(2);
            }
            return argv[++i];
        };
        if (a == "--link") {
            link_path = value();
        } else if (a == "--no-wire-delay") {
            wire_delay = false;
        } else if (a == "--operator") {
            operator_on = true;
        } else if (a == "--button-every") {
            button_every = static_cast<unsigned>(std::atoi(value().c_str()));
        } else if (a == "--fault") {
            faults.push_back(value());
        } else if (a == "--sn") {
            profile.sn = static_cast<uint32_t>(std::strtoul(value().c_str(), nullptr, 10));
        } else if (a == "--version") {
            unsigned major = 0, minor = 0;
            if (std::sscanf(value().c_str(), "%u.%u", &major, &minor) != 2) {
                Usage();
                return 2;
            }
            profile.version_major = static_cast<uint8_t>(major);
            profile.version_minor = static_cast<uint8_t>(minor);
        } else if (a == "--type") {
            profile.type = static_cast<uint8_t>(std::atoi(value().c_str()));
        } else if (a == "--stand") {
            profile.stand = static_cast<uint8_t>(std::atoi(value().c_str()));
        } else if (a == "--philips") {
            profile.philips = true;
        } else if (a == "--mqtt-host") {
            mqtt.host = value();
            use_mqtt = true;
        } else if (a == "--mqtt-port") {
            mqtt.port = static_cast<uint16_t>(std::atoi(value().c_str()));
        } else if (a == "--mqtt-user") {
            mqtt.user = value();
        } else if (a == "--mqtt-password") {
            mqtt.password = value();
        } else if (a == "--app-id") {
            mqtt.application_id = value();
        } else if (a == "--http-port") {
            http_port = std::atoi(value().c_str());
        } else if (a == "--installer") {
            installer = value();
        } else if (a == "--quit-on-eof") {
            quit_on_eof = true;
        } else if (a == "--list-faults") {
            for (const sim::FaultInfo& f : sim::FaultTable()) {
                std::printf("%-20s %s\n", f.name, f.what);
            }
            return 0;
        } else {
            Usage();
            return 2;
        }
    }

    sim::BenchModel model(profile, wire_delay);
    model.SetOperator(operator_on);
    for (const std::string& f : faults) {
        if (!model.SetFault(f, true)) {
            std::fprintf(stderr, "kalvet-bench: unknown fault %s\n", f.c_str());
            return 2;
        }
    }
    // The network server hears the device: the uplink goes to the broker.
    std::unique_ptr<sim::UplinkPublisher> publisher;
    if (use_mqtt) {
        publisher = std::make_unique<sim::UplinkPublisher>(mqtt);
    }
    model.SetTransmitHandler([&publisher](uint32_t sn, int rssi, double snr) {
        std::printf("tx %u %d %.1f\n", sn, rssi, snr);
        std::fflush(stdout);
        if (publisher) {
            publisher->Publish(sn, rssi, snr);
        }
    });

    // The production servers: serial numbers and updates.
    sim::BenchHttpServer http;
    if (!installer.empty() && !http.LoadInstaller(installer)) {
        std::fprintf(stderr, "kalvet-bench: cannot read the installer %s\n", installer.c_str());
        return 2;
    }
    if (http_port >= 0) {
        if (!http.Start(static_cast<uint16_t>(http_port))) {
            std::fprintf(stderr, "kalvet-bench: cannot listen on port %d\n", http_port);
            return 1;
        }
        std::fprintf(stderr, "kalvet-bench: HTTP on %s\n", http.Host().c_str());
    }

    sim::PtyBench bench;
    if (!bench.Open()) {
        std::fprintf(stderr, "kalvet-bench: %s\n", bench.Error().c_str());
        return 1;
    }
    if (!link_path.empty()) {
        ::unlink(link_path.c_str());
        if (::symlink(bench.Path().c_str(), link_path.c_str()) != 0) {
            std::fprintf(stderr, "kalvet-bench: link %s: %s\n", link_path.c_str(),
                         std::strerror(errno));
            return 1;
        }
    }
    if (button_every > 0) {
        model.SetButtonEvery(button_every * 1000u, sim::PtyBench::Now());
    }
    std::printf("%s\n", bench.Path().c_str());
    std::fflush(stdout);

    struct sigaction sa {};
    sa.sa_handler = OnSignal;
    sigaction(SIGINT, &sa, nullptr);
    sigaction(SIGTERM, &sa, nullptr);
    signal(SIGPIPE, SIG_IGN);

    bench.Run(model, STDIN_FILENO, quit_on_eof, g_stop,
              [&http, &model](const std::string& verb, const std::string& arg) {
                  if (verb == "new-device") {  // the next run tests a new device again
                      model.PutInNewDevice();
                      return std::string("ok new-device");
                  }
                  return http.Command(verb, arg);
              });
    if (!link_path.empty()) {
        ::unlink(link_path.c_str());
    }
    return 0;
}
