#pragma once

#include <cstdint>
#include <string>

#include "engine/test_result.h"

namespace tab_logic {

// The Test tab's verdict line.
inline constexpr const char* kTestBroken = "ТЕСТИРОВАНИЕ ПРЕРВАНО !";
std::string PassedVerdict(int32_t sn);
std::string FailedVerdict(const std::string& reason);
// Start refused: a schedule job of the device runs or waits.
inline constexpr const char* kStartRefusedTransfer =
    "Тест не начат: идёт обмен расписанием с БУС. Дождитесь его окончания";
// A step failed because the test unit stopped answering: the device was not tested.
inline constexpr const char* kTestUnitLost =
    "Нет связи с тестовым устройством — устройство не проверено";

// What the window makes of a failed step: the banner, and whether the run
// is the device's verdict (archived as its failure, counted as a reject). A
// lost test unit is the station's fault: neither.
struct FailedRun {
    std::string banner;
    bool device_verdict = true;
};
FailedRun FailedRunVerdict(engine::FailureKind kind, const std::string& reason);
// The line shown after step `row` (0-based) passed.
std::string StepPassedLine(int row, const std::string& value);

// Milliseconds as seconds with one decimal and a decimal comma: "12,3 с".
std::string SecondsText(uint32_t ms);

// The longest wait of a step that waits for the operator or the radio
// (cover the light sensor, join, uplink, accelerometer, GPS fix), in seconds;
// 0 for a step without one. The join waits as long as the settings say.
int LongWaitSeconds(int step_index, int join_timeout_s);
// "Осталось: 57 с"; never below 0.
std::string CountdownText(int seconds_left);

}  // namespace tab_logic
