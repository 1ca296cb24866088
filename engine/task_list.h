#pragma once

#include <cstdint>

#include "base/locked_queue.h"

namespace engine {

// Job kinds.
inline constexpr int32_t kTaskTuCommand = 1;
inline constexpr int32_t kTaskScheduleRead = 2;
inline constexpr int32_t kTaskScheduleWrite = 3;
inline constexpr int32_t kTaskScheduleChecksum = 4;

// One job of the test worker, copied by value into and out of the queue.
struct TASK {
    int32_t kind = 0;
    char letter = 0;        // kind 1: 'S', 'R', 'G', 'L', 'D', or 'd' (fetch)
    uint8_t count = 0;      // kind 1: data bytes
    uint8_t data[23] = {};  // LED/relay value, or the BUS frame of a 'D'
    uint16_t first_day = 0;
    uint16_t last_day = 0;
};

// The worker's job queue, guarded by one lock.
class TASK_LIST {
  public:
    void PushTask(const TASK& task) { queue_.Push(task); }
    // Takes the oldest job; false when the queue is empty.
    bool PopTask(TASK& task) { return queue_.Pop(task); }
    void ClearTasks() { queue_.Clear(); }
    size_t Count() { return queue_.Count(); }

  private:
    base::LockedQueue<TASK> queue_;
};

}  // namespace engine
