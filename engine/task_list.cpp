/*
 * Keeps the worker's jobs in a deque, first in first out. Every operation holds the one mutex, so
 * threads can push, pop, clear and count concurrently without interleaving. PopTask returns false
 * on an empty queue.
 */
#include "engine/task_list.h"

namespace engine {

void TASK_LIST::PushTask(const TASK& task) {
    std::lock_guard lock(mutex_);
    tasks_.push_back(task);
}

bool TASK_LIST::PopTask(TASK& task) {
    std::lock_guard lock(mutex_);
    if (tasks_.empty()) {
        return false;
    }
    task = tasks_.front();
    tasks_.pop_front();
    return true;
}

void TASK_LIST::ClearTasks() {
    std::lock_guard lock(mutex_);
    tasks_.clear();
}

size_t TASK_LIST::Count() {
    std::lock_guard lock(mutex_);
    return tasks_.size();
}

}  // namespace engine
