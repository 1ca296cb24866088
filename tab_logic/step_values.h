#pragma once

#include <string>
#include <vector>

namespace tab_logic {

// One number measured by a step of the automatic test, as its text gave it.
struct StepValue {
    std::string name;  // "U220", "I_IDLE", "RSSI_TX" ...
    double value = 0;
    std::string text;  // the number as written in the step text ("228", "55,76")
    std::string unit;  // "В", "мА", "дБ", "" (the test unit's own units)
};

// The named numbers of one step's value text: step 1 "Освещённость: 200,10"
// gives LIGHT 200 and LIGHT_COVER 10. A text of another shape (a skipped
// step, "Не требуется", a failure) gives nothing. Whole numbers except the
// GPS degrees, which take a decimal point or comma ("55,76").
std::vector<StepValue> StepValues(int step, const std::string& text);

// The numbers of a whole run (texts[k] is the value text of step k), in step
// order.
std::vector<StepValue> RunValues(const std::vector<std::string>& texts);

// The name of every value StepValues can give, with what it means, in step
// order (for the designer's variable menu and the documentation).
struct StepValueName {
    const char* name;
    const char* meaning;
};
const std::vector<StepValueName>& StepValueNames();

}  // namespace tab_logic
