#pragma once

#include <cstdint>
#include <string>

namespace tab_logic {

// The Test tab's verdict line.
inline constexpr const char* kTestBroken = "ТЕСТИРОВАНИЕ ПРЕРВАНО !";
std::string PassedVerdict(int32_t sn);
std::string FailedVerdict(const std::string& reason);
// The line shown after step `row` (0-based) passed.
std::string StepPassedLine(int row, const std::string& value);

}  // namespace tab_logic
