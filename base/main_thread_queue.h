#pragma once

#include <condition_variable>
#include <deque>
#include <functional>
#include <memory>
#include <mutex>
#include <thread>

namespace base {

// Calls that worker threads hand to the main (window) thread and wait for.
// The window's event loop drains the queue (the waker tells it there is
// work); tests drain it by hand or switch it to run calls inline. Once
// closed (the window is gone) queued and later calls are skipped, so no
// worker ever waits for a window that will not answer.
class MainThreadQueue {
  public:
    // The thread that constructs the queue is its main thread.
    MainThreadQueue();

    // Runs fn on the main thread and waits for it. On the main thread itself,
    // or inline, runs it at once. Returns false when the call was skipped.
    bool Call(const std::function<void()>& fn);
    // Hands fn to the main thread without waiting for it; it runs in order
    // with the other posted and called functions. On the main thread itself,
    // or inline, runs it at once; dropped when the queue is closed. Whatever
    // fn refers to must outlive it: a worker ends with a Call, which returns
    // only after everything it posted before has run (base::Thread does so).
    void Post(std::function<void()> fn);

    // Runs every queued call (main thread). Returns how many ran.
    int Drain();
    // Drains until pred is true, waiting for new calls in between; true when
    // pred became true, false after timeout_ms.
    bool DrainUntil(const std::function<bool()>& pred, int timeout_ms);

    // Called (from a worker) whenever a call was queued: the event loop's hook.
    void SetWaker(std::function<void()> waker);
    // Calls run on the calling thread, without the main thread (tests).
    void SetInline(bool on);
    // Skips queued and future calls.
    void Close();
    bool Closed();
    // Makes the calling thread the main thread.
    void SetMainThread();
    bool IsMainThread() const { return std::this_thread::get_id() == main_; }

    // Wakes a DrainUntil that waits (for example when a thread ended).
    void Notify();

  private:
    struct Pending {
        std::function<void()> fn;
        bool done = false;
        bool waited = true;  // false: posted, nobody waits for it
    };

    std::mutex mutex_;
    std::condition_variable changed_;
    std::deque<std::shared_ptr<Pending>> calls_;
    std::function<void()> waker_;
    bool inline_ = false;
    bool closed_ = false;
    std::thread::id main_;
};

// The application's queue.
MainThreadQueue& MainQueue();

}  // namespace base
