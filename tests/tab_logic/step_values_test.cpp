/*
 * Checks how a passing step's result text is turned into named measured values, and how a whole
 * run's texts are gathered. StepValues takes a step number and its text and returns each value's
 * name, the number as written, its parsed value and its unit. RunValues does the same for one text
 * per step, indexed by step number, in step order. StepValueNames lists every known name with a
 * description.
 */
#include "tab_logic/step_values.h"

#include <gtest/gtest.h>

#include <set>

namespace {

// Flattens the values into name=text(value)unit; so that a whole result compares as one string,
// with the value printed to six decimals.
std::string Show(const std::vector<tab_logic::StepValue>& values) {
    std::string s;
    for (const auto& v : values) {
        s += v.name + "=" + v.text + "(" + std::to_string(v.value) + ")" + v.unit + ";";
    }
    return s;
}

// The value texts of passing steps as the automatic test writes them.
TEST(StepValues, RealStepTexts) {
    // A text yields values only when it has the exact shape of its own step. A count off by one, a
    // missing number, a fraction where whole numbers are expected, trailing words, an empty text
    // or an unknown step all give nothing. The written text is kept as it stands, so a GPS comma
    // stays while the value parses as 55.76.
    const struct {
        int step;
        const char* text;
        const char* values;
    } cases[] = {
        {1, "Освещённость: 200,10", "LIGHT=200(200.000000);LIGHT_COVER=10(10.000000);"},
        {2, "Напряжение: 228 В", "U220=228(228.000000)В;"},
        {3, "Ток: 20 мА, 95 мА", "I_IDLE=20(20.000000)мА;I_LOAD=95(95.000000)мА;"},
        {4, "U10: 4093,1750,1140",
         "U10_MOSO_255=4093(4093.000000);U10_MOSO_128=1750(1750.000000);"
         "U10_MOSO_1=1140(1140.000000);"},
        {5, "U10: 3530", "U10_PHILIPS=3530(3530.000000);"},
        {9, "RSSI=-65,SNR=8", "RSSI_RX=-65(-65.000000)дБм;SNR_RX=8(8.000000)дБ;"},
        {10, "RSSI=-61,SNR=-7", "RSSI_TX=-61(-61.000000)дБм;SNR_TX=-7(-7.000000)дБ;"},
        {11, "Акс: X=1 Y=-2 Z=-64", "ACC_X=1(1.000000);ACC_Y=-2(-2.000000);ACC_Z=-64(-64.000000);"},
        // The GPS step writes its fraction with the locale's separator.
        {12, "Ш:55.76 Д:37.62 12c",
         "GPS_LAT=55.76(55.760000)°;GPS_LON=37.62(37.620000)°;GPS_FIX_S=12(12.000000)с;"},
        {12, "Ш:55,76 Д:37,62 3c",
         "GPS_LAT=55,76(55.760000)°;GPS_LON=37,62(37.620000)°;GPS_FIX_S=3(3.000000)с;"},
        // Texts without measured numbers, or of another step's shape.
        {0, "S/N: 12345", ""},
        {6, "S/N: 12345 Попытка: 1", ""},
        {8, "Успешно", ""},
        {11, "Не требуется", ""},
        {11, "Версия 3.0 без аксел.", ""},
        {12, "Версия 2.9 без GPS", ""},
        {2, "БУС определил слишком низкое напряжения U220=150", ""},
        {2, "U10: 3530", ""},       // a shape of step 5 under step 2
        {4, "U10: 4093,1750", ""},  // a value missing
        {4, "U10: 4093,1750,1140,7", ""},
        {3, "Ток: 20 мА, мА", ""},
        {2, "Напряжение: 228,5 В", ""},  // whole volts only
        {12, "Ш:55,76 Д:37,62 3,5c", ""},
        {2, "Напряжение: 228 В и ещё", ""},
        {2, "", ""},
        {99, "Напряжение: 228 В", ""},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(Show(tab_logic::StepValues(c.step, c.text)), c.values) << c.step << " " << c.text;
    }
}

// Steps with empty texts add nothing. The names list holds 19 distinct names, each with a
// non-empty meaning.
TEST(StepValues, RunInStepOrderAndNamesUnique) {
    std::vector<std::string> texts(13);
    texts[2] = "Напряжение: 230 В";
    texts[9] = "RSSI=-70,SNR=5";
    texts[10] = "RSSI=-61,SNR=9";
    EXPECT_EQ(Show(tab_logic::RunValues(texts)),
              "U220=230(230.000000)В;RSSI_RX=-70(-70.000000)дБм;SNR_RX=5(5.000000)дБ;"
              "RSSI_TX=-61(-61.000000)дБм;SNR_TX=9(9.000000)дБ;");
    std::set<std::string> names;
    for (const auto& n : tab_logic::StepValueNames()) {
        EXPECT_TRUE(names.insert(n.name).second) << n.name;
        EXPECT_STRNE(n.meaning, "");
    }
    EXPECT_EQ(names.size(), 19u);
}

}  // namespace
