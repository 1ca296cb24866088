#include "labels/label_variables.h"

#include <cstdio>

namespace labels {

namespace {

std::string Digits(int value, int width) {
    char text[16];
    std::snprintf(text, sizeof text, "%0*d", width, value);
    return text;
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
    return {};
}

}  // namespace labels
