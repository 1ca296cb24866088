#pragma once

#include <atomic>
#include <ctime>
#include <functional>
#include <memory>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "base/main_thread_queue.h"
#include "label_engine/print_job_watch.h"

namespace label_engine {

// One label sent to a queue: what the print log and the banner name.
struct PrintJobRequest {
    std::string queue;
    std::string title;  // the job's title (LabelDocumentName)
    std::string serial;
    std::string template_name;
    std::time_t since = 0;  // the job was created at or after this second
};

// Follows print jobs on threads of their own (WatchJob) and hands each
// outcome to the main thread through its call queue, so the window never
// waits for CUPS and the test worker goes on at once. The destructor (main
// thread) ends the waits and joins; outcomes not yet delivered are dropped.
class PrintJobTracker {
  public:
    using Done = std::function<void(const PrintJobRequest&, const PrintJobOutcome&)>;

    explicit PrintJobTracker(base::MainThreadQueue& queue = base::MainQueue());
    ~PrintJobTracker();
    PrintJobTracker(const PrintJobTracker&) = delete;
    PrintJobTracker& operator=(const PrintJobTracker&) = delete;

    void Follow(PrintJobRequest request, int timeout_ms, Done done);
    // Jobs still followed.
    int Running();

  private:
    struct Watch {
        std::thread thread;
        std::atomic<bool> finished{false};
    };
    void Reap();

    base::MainThreadQueue& queue_;
    std::atomic<bool> stop_{false};
    std::shared_ptr<bool> alive_ = std::make_shared<bool>(true);
    std::vector<std::unique_ptr<Watch>> watches_;
};

}  // namespace label_engine
