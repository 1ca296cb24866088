/*
 * Spins the given number of threads until the destructor sets the stop flag and joins them, so a
 * benchmark runs on a loaded processor.
 */
#pragma once

#include <atomic>
#include <thread>
#include <vector>

namespace benchmarks {

// Threads that keep the processor busy beside a benchmark: a loaded machine.
class CpuHog {
  public:
    explicit CpuHog(int threads) {
        for (int k = 0; k < threads; ++k) {
            threads_.emplace_back([this] {
                // Volatile keeps the compiler from removing the loop.
                volatile unsigned long spin = 0;
                while (!stop_.load(std::memory_order_relaxed)) {
                    spin = spin + 1;
                }
            });
        }
    }
    ~CpuHog() {
        stop_ = true;
        for (std::thread& t : threads_) {
            t.join();
        }
    }
    CpuHog(const CpuHog&) = delete;
    CpuHog& operator=(const CpuHog&) = delete;

  private:
    std::atomic<bool> stop_{false};
    std::vector<std::thread> threads_;
};

}  // namespace benchmarks
