#pragma once

#include <atomic>
#include <functional>
#include <sstream>
#include <string>
#include <thread>

#include "support/bench_process.h"

namespace testing_support {

// Hands the bench's "tx SN RSSI SNR" lines to a receiver, the way the uplink
// handler hands an uplink to the test worker; runs until destroyed.
class UplinkRelay {
  public:
    using Receiver = std::function<void(int32_t sn, int rssi, double snr)>;

    UplinkRelay(BenchProcess& bench, Receiver receiver)
        : thread_([this, &bench, receiver] {
              while (!done_) {
                  std::istringstream line(bench.ReadLine(100));
                  std::string tx;
                  int32_t sn = 0;
                  int rssi = 0;
                  double snr = 0;
                  if (line >> tx >> sn >> rssi >> snr && tx == "tx") {
                      receiver(sn, rssi, snr);
                  }
              }
          }) {}
    ~UplinkRelay() { Stop(); }

    void Stop() {
        done_ = true;
        if (thread_.joinable()) {
            thread_.join();
        }
    }

  private:
    std::atomic<bool> done_{false};
    std::thread thread_;
};

}  // namespace testing_support
