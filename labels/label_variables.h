#pragma once

#include <string>
#include <vector>

#include "base/local_time.h"
#include "tab_logic/step_values.h"

namespace labels {

// What the last automatic test of the device left for its label.
struct LabelRun {
    bool present = false;                        // false: no test behind this label
    std::vector<tab_logic::StepValue> measured;  // the numbers of its step texts
    std::string firmware;                        // the device's software, "3.1"
    std::string hardware;                        // the device's type number, "6"
    base::LocalTime time{};                      // when the test ended
};

// What the label's variables are filled from.
struct LabelValues {
    std::string serial;  // SERNUM
    std::string series;  // NSER
    std::string po;      // PO: the "VerPo" setting
    base::LocalTime date{};
    std::string sn{};     // SN: the serial in the template's SNFORMAT ("" means serial)
    std::string stand{};  // STAND: the test unit's stand number
    std::string host{};   // HOST: the station's host name
    LabelRun run{};
};

// The value of one report variable: SERNUM, NSER, PO, YEAR ("2026"), MONTH
// ("03"), DATE (the day only, "05"); SN; STAND, HOST; of the run: FW, HW,
// TESTDATE ("05.03.2026"), TESTTIME ("10:04:07") and the measured values by
// their names (U220 ...: the number as the step wrote it). Any other name,
// and a value of the run when there was none, gives "". Names compare
// exactly.
std::string LabelVariable(const std::string& name, const LabelValues& values);

// Every variable name the label knows with what it means (Russian), in the
// order of the designer's variable menu.
struct VariableName {
    std::string name;
    std::string meaning;
};
const std::vector<VariableName>& LabelVariableNames();

// The template variable whose value is the serial number's format.
inline constexpr const char* kSerialFormatVariable = "SNFORMAT";
// The longest format accepted, in bytes, and the most digits.
inline constexpr size_t kSerialFormatMax = 64;
inline constexpr int kSerialDigitsMax = 18;

// The serial number's format: a prefix, {N} (the number with at least N
// digits, zero-padded), a suffix: "BUS-{8}" prints 12345 as "BUS-00012345".
// Prefix and suffix are plain text; the characters { } [ ] and control
// characters are not allowed in them. The value may be quoted in single
// quotes as the report dialect writes strings ('BUS-{8}').
struct SerialFormat {
    std::string prefix;
    int digits = 0;
    std::string suffix;
};

// False, with the reason in Russian, for anything but one such pattern.
bool ParseSerialFormat(const std::string& pattern, SerialFormat& format, std::string& error);

// The serial number written in the format; an empty pattern gives the
// serial as it is. False, with the reason, when the pattern is not valid,
// the serial is not a decimal number, or it has more digits than the format
// gives (a number is never cut).
bool FormatSerial(const std::string& pattern, const std::string& serial, std::string& out,
                  std::string& error);

}  // namespace labels
