#include "labels/label_variables.h"

#include <gtest/gtest.h>

namespace {

TEST(LabelVariables, EachNameAndItsValue) {
    const labels::LabelValues v{"00001234", "7", "1.9", base::LocalTime{2026, 3, 5, 10, 0, 0, 0}};
    const struct {
        const char* name;
        const char* value;
    } cases[] = {
        {"SERNUM", "00001234"}, {"NSER", "7"},   {"PO", "1.9"},
        {"YEAR", "2026"},       {"MONTH", "03"}, {"DATE", "05"},  // the day alone, zero-padded
        {"sernum", ""},         {"OTHER", ""},   {"", ""},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(labels::LabelVariable(c.name, v), c.value) << c.name;
    }
}

}  // namespace
