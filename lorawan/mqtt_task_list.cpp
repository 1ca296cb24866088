/*
 * A first-in, first-out job queue for the MQTT worker in which each operation holds mutex_ for its
 * whole run, so pushes, pops, kind lookups and clears from different threads never interleave.
 */
#include "lorawan/mqtt_task_list.h"

namespace lorawan {

void MQTT_TASK_LIST::Push(const MQTT_TASK& task) {
    std::lock_guard lock(mutex_);
    tasks_.push_back(task);
}

// Copies the oldest job out and removes it; on an empty queue it returns false and leaves task
// untouched, which ends a drain loop.
bool MQTT_TASK_LIST::Pop(MQTT_TASK& task) {
    std::lock_guard lock(mutex_);
    if (tasks_.empty()) {
        return false;
    }
    task = tasks_.front();
    tasks_.pop_front();
    return true;
}

bool MQTT_TASK_LIST::HasKind(int kind) {
    std::lock_guard lock(mutex_);
    for (const MQTT_TASK& t : tasks_) {
        if (t.kind == kind) {
            return true;
        }
    }
    return false;
}

void MQTT_TASK_LIST::Clear() {
    std::lock_guard lock(mutex_);
    tasks_.clear();
}

}  // namespace lorawan
