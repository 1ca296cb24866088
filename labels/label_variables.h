#pragma once

#include <string>

#include "base/local_time.h"

namespace labels {

// What the label's variables are filled from.
struct LabelValues {
    std::string serial;  // SERNUM
    std::string series;  // NSER
    std::string po;      // PO: the "VerPo" setting
    base::LocalTime date;
};

// The value of one report variable: SERNUM, NSER, PO, YEAR ("2026"), MONTH
// ("03"), DATE (the day only, "05"); any other name gives "". Names compare
// exactly.
std::string LabelVariable(const std::string& name, const LabelValues& values);

}  // namespace labels
