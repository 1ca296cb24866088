#pragma once

#include <cstdint>
#include <string>

namespace tab_logic {

// The schedule status line (LabelSched) for the worker's schedule
// notifications. The argument is a day index while a job runs and a result
// code at its end: -1 completed, -2 failed, -3 stopped, -4 no checksum in
// the device's software.
enum class SchedEvent { DayRead, DaysRead, DayWritten, DaysWritten, ChecksumRead };

std::string SchedStatusText(SchedEvent event, int argument, uint32_t seconds, uint32_t checksum);

// When a job has been queued.
inline constexpr const char* kSchedReadQueued = "Подготовка чтения ... ";
inline constexpr const char* kSchedWriteQueued = "Подготовка записи ... ";
inline constexpr const char* kSchedChecksumQueued = "Чтение CS расписания ... ";

}  // namespace tab_logic
