/*
 * Counts passed and failed runs and printed labels, and formats them, together with the yield, as
 * one line of text.
 */
#include "tab_logic/shift_counters.h"

namespace tab_logic {

void ShiftCounters::Add(bool passed) {
    ++(passed ? passed_ : failed_);
}

int ShiftCounters::YieldPercent() const {
    const int tested = Tested();
    // Half the count is added before dividing so the result rounds: 2 passed out of 3 gives 67.
    return tested == 0 ? 0 : (passed_ * 100 + tested / 2) / tested;
}

std::string ShiftCounters::Text() const {
    return "Проверено: " + std::to_string(Tested()) + "   Исправно: " + std::to_string(passed_) +
           "   Брак: " + std::to_string(failed_) +
           "   Выход годных: " + std::to_string(YieldPercent()) +
           " %   Этикеток: " + std::to_string(labels_);
}

}  // namespace tab_logic
