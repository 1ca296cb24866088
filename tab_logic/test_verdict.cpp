#include "tab_logic/test_verdict.h"

namespace tab_logic {

std::string PassedVerdict(int32_t sn) {
    return "Устройство БУС №" + std::to_string(sn) + " исправно ...";
}

std::string FailedVerdict(const std::string& reason) {
    return "ОШИБКА: " + reason;
}

std::string StepPassedLine(int row, const std::string& value) {
    return "Тест " + std::to_string(row + 1) + ": " + value;
}

}  // namespace tab_logic
