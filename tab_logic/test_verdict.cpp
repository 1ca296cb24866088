/*
 * Builds the Test tab's texts: the pass and failure verdicts, the line after a passed step,
 * elapsed seconds, each step's longest wait and its countdown.
 */
#include "tab_logic/test_verdict.h"

#include <algorithm>

namespace tab_logic {

std::string PassedVerdict(int32_t sn) {
    return "Устройство БУС №" + std::to_string(sn) + " исправно ...";
}

std::string FailedVerdict(const std::string& reason) {
    return "ОШИБКА: " + reason;
}

// A lost test unit drops the reason for its fixed banner and is not the device's verdict; any
// other kind shows the reason and counts against the device.
FailedRun FailedRunVerdict(engine::FailureKind kind, const std::string& reason) {
    if (kind == engine::FailureKind::TestUnit) {
        return {kTestUnitLost, false};
    }
    return {FailedVerdict(reason), true};
}

std::string StepPassedLine(int row, const std::string& value) {
    return "Тест " + std::to_string(row + 1) + ": " + value;
}

std::string SecondsText(uint32_t ms) {
    // Rounds to the nearest tenth: 12349 ms gives 123 tenths, "12,3 с"; 12350 ms gives 124, "12,4
    // с".
    const uint32_t tenths = (ms + 50) / 100;
    return std::to_string(tenths / 10) + "," + std::to_string(tenths % 10) + " с";
}

int LongWaitSeconds(int step_index, int join_timeout_s) {
    switch (step_index) {
        case 1:  // the light sensor covered
            return 60;
        case 8:  // the join
            // A negative time-out from the settings counts as no wait.
            return std::max(join_timeout_s, 0);
        case 10:  // the uplink, the accelerometer, the GPS fix
        case 11:
        case 12:
            return 300;
        default:
            return 0;
    }
}

std::string CountdownText(int seconds_left) {
    return "Осталось: " + std::to_string(std::max(seconds_left, 0)) + " с";
}

}  // namespace tab_logic
