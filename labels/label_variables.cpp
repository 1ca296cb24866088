/*
 * Turns report variable names into label text and formats serial numbers. LabelVariable checks the
 * fixed names first and passes any other name to RunVariable. RunVariable covers the test run's
 * fields and then its measured step values, so a measured value that shares a fixed name is never
 * reached. LabelVariableNames lists the same names for the designer's menu and builds the list
 * once. ParseSerialFormat splits a prefix{N}suffix pattern, and FormatSerial uses it to zero-pad a
 * decimal serial to N digits.
 */
#include "labels/label_variables.h"

#include <cstdio>

namespace labels {

namespace {

// %0*d takes the width from the argument: Digits(5, 2) gives "05" and Digits(2026, 4) gives
// "2026". A value wider than width is not cut.
std::string Digits(int value, int width) {
    char text[16];
    std::snprintf(text, sizeof text, "%0*d", width, value);
    return text;
}

std::string RunVariable(const std::string& name, const LabelRun& run) {
    // Without a test run, every run variable, measured values included, is empty whatever the
    // other fields hold.
    if (!run.present) {
        return {};
    }
    if (name == "FW") {
        return run.firmware;
    }
    if (name == "HW") {
        return run.hardware;
    }
    if (name == "TESTDATE") {
        return Digits(run.time.day, 2) + "." + Digits(run.time.month, 2) + "." +
               Digits(run.time.year, 4);
    }
    if (name == "TESTTIME") {
        return Digits(run.time.hour, 2) + ":" + Digits(run.time.minute, 2) + ":" +
               Digits(run.time.second, 2);
    }
    // Measured values match by exact name; if a name repeats, the first entry wins.
    for (const tab_logic::StepValue& v : run.measured) {
        if (v.name == name) {
            return v.text;
        }
    }
    return {};
}

bool IsDigit(char c) {
    return c >= '0' && c <= '9';
}

// Plain text of a prefix or suffix: no braces (a second placeholder or a
// typo), no brackets (read as variables), no control characters.
bool PlainText(const std::string& text) {
    for (const char c : text) {
        const auto u = static_cast<unsigned char>(c);
        // Bytes from 0x80 up pass, so UTF-8 text such as Cyrillic is allowed. Only ASCII control
        // bytes and the four bracket characters are refused.
        if (u < 0x20 || u == 0x7F || c == '{' || c == '}' || c == '[' || c == ']') {
            return false;
        }
    }
    return true;
}

}  // namespace

std::string LabelVariable(const std::string& name, const LabelValues& values) {
    if (name == "SERNUM")
        return values.serial;
    if (name == "NSER")
        return values.series;
    if (name == "PO")
        return values.po;
    if (name == "YEAR")
        return Digits(values.date.year, 4);
    if (name == "MONTH")
        return Digits(values.date.month, 2);
    if (name == "DATE")
        return Digits(values.date.day, 2);
    // An empty sn falls back to the plain serial.
    if (name == "SN")
        return values.sn.empty() ? values.serial : values.sn;
    if (name == "STAND")
        return values.stand;
    if (name == "HOST")
        return values.host;
    return RunVariable(name, values.run);
}

const std::vector<VariableName>& LabelVariableNames() {
    // Built once on first call; C++ makes this static initialisation happen once even with
    // concurrent callers. Measured value names follow the fixed ones, in StepValueNames order.
    static const std::vector<VariableName> names = [] {
        std::vector<VariableName> list = {
            {"SERNUM", "серийный номер"},
            {"SN", "серийный номер в формате SNFORMAT шаблона"},
            {"NSER", "номер серии"},
            {"PO", "версия ПО"},
            {"YEAR", "год, 4 цифры"},
            {"MONTH", "месяц, 01–12"},
            {"DATE", "день месяца, 01–31"},
            {"TESTDATE", "дата теста, ДД.ММ.ГГГГ"},
            {"TESTTIME", "время теста, ЧЧ:ММ:СС"},
            {"FW", "версия ПО БУС"},
            {"HW", "тип БУС"},
            {"STAND", "номер стенда"},
            {"HOST", "имя компьютера"},
        };
        for (const tab_logic::StepValueName& v : tab_logic::StepValueNames()) {
            list.push_back({v.name, v.meaning});
        }
        return list;
    }();
    return names;
}

bool ParseSerialFormat(const std::string& pattern, SerialFormat& format, std::string& error) {
    std::string p = pattern;
    // One pair of enclosing single quotes is stripped: 'BUS-{8}' becomes BUS-{8}. The length limit
    // applies after stripping.
    if (p.size() >= 2 && p.front() == '\'' && p.back() == '\'') {
        p = p.substr(1, p.size() - 2);
    }
    if (p.size() > kSerialFormatMax) {
        error = "формат длиннее " + std::to_string(kSerialFormatMax) + " символов";
        return false;
    }
    // Only the first { and the first } after it count. Further braces end up in the prefix or
    // suffix, where PlainText rejects them. For example, "}{3}" leaves the prefix "}" and fails.
    const size_t open = p.find('{');
    const size_t close = open == std::string::npos ? open : p.find('}', open);
    if (close == std::string::npos) {
        error = "нет места номера {N}";
        return false;
    }
    const std::string count = p.substr(open + 1, close - open - 1);
    // The count is read by hand as one or two digits, so a sign, spaces or overflow cannot get in.
    // For example, {8} and {08} give 8, while {0} and {19} pass this check but fail the range
    // check below.
    if (count.empty() || count.size() > 2 || !IsDigit(count[0]) ||
        (count.size() == 2 && !IsDigit(count[1]))) {
        error = "в {N} нужно число цифр от 1 до " + std::to_string(kSerialDigitsMax);
        return false;
    }
    const int digits =
        count.size() == 1 ? count[0] - '0' : (count[0] - '0') * 10 + (count[1] - '0');
    if (digits < 1 || digits > kSerialDigitsMax) {
        error = "в {N} нужно число цифр от 1 до " + std::to_string(kSerialDigitsMax);
        return false;
    }
    const std::string prefix = p.substr(0, open);
    const std::string suffix = p.substr(close + 1);
    if (!PlainText(prefix) || !PlainText(suffix)) {
        error = "в тексте формата недопустимы { } [ ] и управляющие символы";
        return false;
    }
    format = SerialFormat{prefix, digits, suffix};
    return true;
}

bool FormatSerial(const std::string& pattern, const std::string& serial, std::string& out,
                  std::string& error) {
    if (pattern.empty()) {
        out = serial;
        return true;
    }
    SerialFormat format;
    if (!ParseSerialFormat(pattern, format, error)) {
        error = "неверный формат серийного номера " + std::string(kSerialFormatVariable) + " «" +
                pattern + "»: " + error;
        return false;
    }
    // The serial stays a string throughout, so up to 32 digits can be formatted without integer
    // conversion.
    if (serial.empty() || serial.size() > 32) {
        error = "серийный номер «" + serial + "» не число";
        return false;
    }
    for (const char c : serial) {
        if (!IsDigit(c)) {
            error = "серийный номер «" + serial + "» не число";
            return false;
        }
    }
    // Leading zeros are dropped, but one digit is kept: "000123" becomes "123" and "000" becomes
    // "0".
    std::string number = serial.substr(serial.find_first_not_of('0') == std::string::npos
                                           ? serial.size() - 1
                                           : serial.find_first_not_of('0'));
    if (number.size() > static_cast<size_t>(format.digits)) {
        error = "серийный номер " + number + " длиннее " + std::to_string(format.digits) +
                " цифр формата " + std::string(kSerialFormatVariable);
        return false;
    }
    // Pads to exactly format.digits. For example, BUS-{8} with serial "12345" adds 8 - 5 = 3
    // zeros, giving "BUS-00012345".
    out = format.prefix + std::string(static_cast<size_t>(format.digits) - number.size(), '0') +
          number + format.suffix;
    return true;
}

}  // namespace labels
