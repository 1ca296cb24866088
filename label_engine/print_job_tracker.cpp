#include "label_engine/print_job_tracker.h"

namespace label_engine {

PrintJobTracker::PrintJobTracker(base::MainThreadQueue& queue) : queue_(queue) {}

PrintJobTracker::~PrintJobTracker() {
    *alive_ = false;  // outcomes still queued find the owner gone
    stop_ = true;
    for (const std::unique_ptr<Watch>& w : watches_) {
        w->thread.join();
    }
}

void PrintJobTracker::Reap() {
    std::erase_if(watches_, [](const std::unique_ptr<Watch>& w) {
        if (!w->finished.load()) {
            return false;
        }
        w->thread.join();
        return true;
    });
}

int PrintJobTracker::Running() {
    Reap();
    return static_cast<int>(watches_.size());
}

void PrintJobTracker::Follow(PrintJobRequest request, int timeout_ms, Done done) {
    Reap();
    auto watch = std::make_unique<Watch>();
    Watch* w = watch.get();
    // The thread refers to the tracker's stop flag and its own Watch only;
    // both live until the destructor joins it.
    w->thread = std::thread([this, w, request = std::move(request), timeout_ms,
                             done = std::move(done), alive = alive_] {
        const PrintJobOutcome outcome =
            WatchJob(request.queue, request.title, request.since, timeout_ms, stop_);
        queue_.Post([alive, done, request, outcome] {
            if (*alive) {
                done(request, outcome);
            }
        });
        w->finished = true;
    });
    watches_.push_back(std::move(watch));
}

}  // namespace label_engine
