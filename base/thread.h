#pragma once

#include <atomic>
#include <functional>
#include <thread>

#include "base/main_thread_queue.h"

namespace base {

// A worker thread in the manner the design expects: created suspended,
// started, asked to terminate, able to run calls on the main thread and wait
// for them (Synchronize), and to be waited for (WaitFor). Waiting on the main
// thread keeps serving the worker's synchronised calls, so a worker that
// reports something on its way out never deadlocks a stop.
class Thread {
  public:
    explicit Thread(MainThreadQueue& queue = MainQueue());
    // Joins the thread; a derived class must WaitFor() in its own destructor
    // before its members go away.
    virtual ~Thread();

    Thread(const Thread&) = delete;
    Thread& operator=(const Thread&) = delete;

    void Start();
    // Asks Execute to end; a derived class may also wake its idle wait.
    virtual void Terminate() { terminated_ = true; }
    bool Terminated() const { return terminated_.load(); }
    bool Finished() const { return finished_.load(); }
    bool Started() const { return thread_.joinable(); }

    // Waits for Execute to return; on the main thread keeps draining the
    // main-thread queue meanwhile.
    void WaitFor();

  protected:
    virtual void Execute() = 0;
    // Runs fn on the main thread and waits; false when skipped.
    bool Synchronize(const std::function<void()>& fn) { return queue_.Call(fn); }
    MainThreadQueue& Queue() { return queue_; }

  private:
    MainThreadQueue& queue_;
    std::thread thread_;
    std::atomic<bool> terminated_{false};
    std::atomic<bool> finished_{false};
};

}  // namespace base
