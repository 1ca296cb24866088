#include "base/thread.h"

namespace base {

Thread::Thread(MainThreadQueue& queue) : queue_(queue) {}

Thread::~Thread() {
    if (thread_.joinable()) {
        thread_.join();
    }
}

void Thread::Start() {
    if (thread_.joinable()) {
        return;
    }
    thread_ = std::thread([this] {
        Execute();
        // Returns once every call the worker posted has run (or was dropped),
        // so none of them outlives the worker.
        queue_.Call([] {});
        finished_ = true;
        queue_.Notify();
    });
}

void Thread::WaitFor() {
    if (!thread_.joinable()) {
        return;
    }
    if (queue_.IsMainThread()) {
        while (!finished_) {
            queue_.DrainUntil([this] { return finished_.load(); }, 100);
        }
    }
    thread_.join();
}

}  // namespace base
