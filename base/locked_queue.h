#pragma once

#include <deque>
#include <functional>
#include <mutex>

namespace base {

// A FIFO of copies behind one lock, shared by the window (push) and a
// worker (pop).
template <typename T>
class LockedQueue {
  public:
    void Push(const T& item) {
        std::lock_guard lock(mutex_);
        items_.push_back(item);
    }
    // Takes the oldest item; false when empty.
    bool Pop(T& item) {
        std::lock_guard lock(mutex_);
        if (items_.empty()) {
            return false;
        }
        item = items_.front();
        items_.pop_front();
        return true;
    }
    bool Any(const std::function<bool(const T&)>& pred) {
        std::lock_guard lock(mutex_);
        for (const T& item : items_) {
            if (pred(item)) {
                return true;
            }
        }
        return false;
    }
    void Clear() {
        std::lock_guard lock(mutex_);
        items_.clear();
    }
    size_t Count() {
        std::lock_guard lock(mutex_);
        return items_.size();
    }

  private:
    std::mutex mutex_;
    std::deque<T> items_;
};

}  // namespace base
