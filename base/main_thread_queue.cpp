/*
 * Hands functions from worker threads to the main thread through a deque of shared Pending records
 * under one mutex, with one condition variable for every change. Call and Post queue a record and
 * run the waker. Drain, on the main thread, pops records one at a time, runs them outside the lock
 * and marks the waited ones done. Close empties the deque and wakes every waiter, so none blocks
 * forever.
 */
#include "base/main_thread_queue.h"

#include <chrono>

namespace base {

MainThreadQueue::MainThreadQueue() : main_(std::this_thread::get_id()) {}

MainThreadQueue& MainQueue() {
    static MainThreadQueue queue;
    return queue;
}

void MainThreadQueue::SetMainThread() {
    main_ = std::this_thread::get_id();
}

bool MainThreadQueue::Call(const std::function<void()>& fn) {
    std::function<void()> waker;
    // Shared, so the record stays alive for both the Drain that runs it and this waiting caller,
    // whichever finishes first.
    auto pending = std::make_shared<Pending>();
    {
        std::unique_lock lock(mutex_);
        if (closed_) {
            return false;
        }
        if (inline_ || IsMainThread()) {
            lock.unlock();
            fn();
            return true;
        }
        pending->fn = fn;
        calls_.push_back(pending);
        waker = waker_;
    }
    changed_.notify_all();
    if (waker) {
        waker();
    }
    std::unique_lock lock(mutex_);
    // Drain sets done under this same mutex before notifying, so the wakeup cannot slip in between
    // the check and the wait.
    changed_.wait(lock, [&] { return pending->done || closed_; });
    // False when Close came before Drain reached the record, because Close clears fn of every
    // queued record.
    return pending->done && pending->fn != nullptr;
}

void MainThreadQueue::Post(std::function<void()> fn) {
    std::function<void()> waker;
    {
        std::unique_lock lock(mutex_);
        if (closed_) {
            return;
        }
        if (inline_ || IsMainThread()) {
            lock.unlock();
            fn();
            return;
        }
        auto pending = std::make_shared<Pending>();
        pending->fn = std::move(fn);
        pending->waited = false;
        calls_.push_back(std::move(pending));
        waker = waker_;
    }
    changed_.notify_all();
    if (waker) {
        waker();
    }
}

int MainThreadQueue::Drain() {
    int ran = 0;
    while (true) {
        std::shared_ptr<Pending> next;
        {
            std::lock_guard lock(mutex_);
            if (calls_.empty() || closed_) {
                break;
            }
            next = calls_.front();
            calls_.pop_front();
        }
        // Runs outside the lock, so fn may itself Call or Post; both run at once on this thread
        // without waiting for the mutex.
        next->fn();
        ++ran;
        if (!next->waited) {
            continue;
        }
        {
            std::lock_guard lock(mutex_);
            next->done = true;
        }
        changed_.notify_all();
    }
    return ran;
}

bool MainThreadQueue::DrainUntil(const std::function<bool()>& pred, int timeout_ms) {
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(timeout_ms);
    while (true) {
        Drain();
        if (pred()) {
            return true;
        }
        std::unique_lock lock(mutex_);
        // The deadline is checked before each wait, so with timeout_ms 0 the loop still drains
        // once and tests pred once.
        if (std::chrono::steady_clock::now() >= deadline) {
            return false;
        }
        // Short waits: pred may change without a queued call.
        changed_.wait_for(lock, std::chrono::milliseconds(2),
                          [&] { return !calls_.empty() && !closed_; });
    }
}

void MainThreadQueue::SetWaker(std::function<void()> waker) {
    std::lock_guard lock(mutex_);
    waker_ = std::move(waker);
}

void MainThreadQueue::SetInline(bool on) {
    std::lock_guard lock(mutex_);
    inline_ = on;
}

void MainThreadQueue::Close() {
    {
        std::lock_guard lock(mutex_);
        closed_ = true;
        for (auto& p : calls_) {
            // Records still queued never run; their waiting callers see done false and return
            // false.
            p->fn = nullptr;  // skipped
        }
        calls_.clear();
    }
    changed_.notify_all();
}

bool MainThreadQueue::Closed() {
    std::lock_guard lock(mutex_);
    return closed_;
}

void MainThreadQueue::Notify() {
    changed_.notify_all();
}

}  // namespace base
