/*
 * Checks how label variable names map to values, and how serial number patterns are formatted.
 * Values builds the base serial, series, PO and date, and each test either adds the run and
 * station data or reads the base alone. LabelVariable looks up one name, LabelVariableNames lists
 * every known name with its meaning, and FormatSerial applies a pattern or reports why it cannot.
 */
#include "labels/label_variables.h"

#include <gtest/gtest.h>

#include <set>

namespace {

labels::LabelValues Values() {
    labels::LabelValues v;
    v.serial = "00001234";
    v.series = "7";
    v.po = "1.9";
    v.date = base::LocalTime{2026, 3, 5, 10, 0, 0, 0};
    return v;
}

// Names are case-sensitive: "sernum" gives nothing. Unknown and empty names also give an empty
// string rather than an error.
TEST(LabelVariables, EachNameAndItsValue) {
    const labels::LabelValues v = Values();
    const struct {
        const char* name;
        const char* value;
    } cases[] = {
        {"SERNUM", "00001234"},
        {"NSER", "7"},
        {"PO", "1.9"},
        {"YEAR", "2026"},
        {"MONTH", "03"},
        {"DATE", "05"},  // the day alone, zero-padded
        {"sernum", ""},
        {"OTHER", ""},
        {"", ""},
        {"SN", "00001234"},  // no format: the serial as it is
        // No test behind the label: the run's variables stay empty.
        {"U220", ""},
        {"FW", ""},
        {"TESTDATE", ""},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(labels::LabelVariable(c.name, v), c.value) << c.name;
    }
}

// With a run present, numbers come out of the step texts. Step 2 gives the voltage with its unit
// dropped, step 3 gives the idle then the load current, and step 12 gives the latitude with its
// decimal comma kept. SN takes the formatted serial while SERNUM stays plain.
TEST(LabelVariables, ValuesOfTheRunAndTheStation) {
    labels::LabelValues v = Values();
    v.sn = "BUS-00001234";
    v.stand = "3";
    v.host = "line-2";
    v.run.present = true;
    v.run.firmware = "3.1";
    v.run.hardware = "6";
    v.run.time = base::LocalTime{2026, 12, 1, 9, 5, 7, 0};
    v.run.measured = tab_logic::StepValues(2, "Напряжение: 228 В");
    for (auto& x : tab_logic::StepValues(3, "Ток: 20 мА, 95 мА")) {
        v.run.measured.push_back(x);
    }
    for (auto& x : tab_logic::StepValues(12, "Ш:55,76 Д:37,62 12c")) {
        v.run.measured.push_back(x);
    }
    const struct {
        const char* name;
        const char* value;
    } cases[] = {
        {"SN", "BUS-00001234"},
        {"SERNUM", "00001234"},  // SERNUM keeps the plain number
        {"STAND", "3"},
        {"HOST", "line-2"},
        {"FW", "3.1"},
        {"HW", "6"},
        {"TESTDATE", "01.12.2026"},
        {"TESTTIME", "09:05:07"},
        {"U220", "228"},
        {"I_IDLE", "20"},
        {"I_LOAD", "95"},
        {"GPS_LAT", "55,76"},
        {"RSSI_TX", ""},  // a step without its text
        {"u220", ""},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(labels::LabelVariable(c.name, v), c.value) << c.name;
    }
}

// Every step text is filled here, so any listed name that still reads empty shows a name the
// lookup does not handle.
TEST(LabelVariables, EveryListedNameIsKnownOnce) {
    labels::LabelValues v = Values();
    v.stand = "1";
    v.host = "h";
    v.run.present = true;
    v.run.firmware = "3.1";
    v.run.hardware = "6";
    // Indexes 0, 6, 7 and 8 stay empty, and RunValues receives the whole vector with those gaps in
    // place.
    std::vector<std::string> texts(13);
    texts[1] = "Освещённость: 200,10";
    texts[2] = "Напряжение: 228 В";
    texts[3] = "Ток: 20 мА, 95 мА";
    texts[4] = "U10: 4093,1750,1140";
    texts[5] = "U10: 3530";
    texts[9] = "RSSI=-65,SNR=8";
    texts[10] = "RSSI=-61,SNR=9";
    texts[11] = "Акс: X=1 Y=-2 Z=-64";
    texts[12] = "Ш:55.76 Д:37.62 12c";
    v.run.measured = tab_logic::RunValues(texts);
    std::set<std::string> seen;
    for (const auto& n : labels::LabelVariableNames()) {
        EXPECT_TRUE(seen.insert(n.name).second) << n.name;
        EXPECT_FALSE(n.meaning.empty()) << n.name;
        EXPECT_FALSE(labels::LabelVariable(n.name, v).empty()) << n.name;
    }
    // Thirty-two names in all. A name added to the list has to change this count too.
    EXPECT_EQ(seen.size(), 13u + 19u);
}

// {N} with N from 1 to 18 zero-pads the serial to N digits. For example, "{4}/K" with 7 gives
// 0007/K. Exactly one place is allowed, and a serial longer than N digits is refused rather than
// cut.
TEST(SerialFormat, Patterns) {
    const struct {
        const char* pattern;
        const char* serial;
        bool ok;
        const char* out;  // the text, or a part of the error
    } cases[] = {
        {"", "00012345", true, "00012345"},
        {"BUS-{8}", "00012345", true, "BUS-00012345"},
        {"BUS-{8}", "12345", true, "BUS-00012345"},
        {"'BUS-{8}'", "12345", true, "BUS-00012345"},  // the dialect's quoted string
        {"{1}", "00000", true, "0"},
        {"{4}/K", "7", true, "0007/K"},
        {"№ {10} БУС", "42", true, "№ 0000000042 БУС"},
        {"{18}", "123456789012345678", true, "123456789012345678"},
        // A number is never cut to the format.
        {"BUS-{4}", "12345", false, "длиннее 4 цифр"},
        {"BUS-{8}", "12a45", false, "не число"},
        {"BUS-{8}", "", false, "не число"},
        {"BUS-%08d", "1", false, "нет места номера"},
        {"BUS-{}", "1", false, "от 1 до 18"},
        {"BUS-{0}", "1", false, "от 1 до 18"},
        {"BUS-{19}", "1", false, "от 1 до 18"},
        {"BUS-{123}", "1", false, "от 1 до 18"},
        {"BUS-{x}", "1", false, "от 1 до 18"},
        {"{8}-{8}", "1", false, "недопустимы"},
        {"[SERNUM]{8}", "1", false, "недопустимы"},
        {"A\n{8}", "1", false, "недопустимы"},
        {"{8", "1", false, "нет места номера"},
    };
    for (const auto& c : cases) {
        std::string out;
        std::string error;
        const bool ok = labels::FormatSerial(c.pattern, c.serial, out, error);
        EXPECT_EQ(ok, c.ok) << c.pattern << " " << error;
        if (c.ok) {
            EXPECT_EQ(out, c.out) << c.pattern;
        } else {
            // On a refusal, out holds only a fragment that the error text must contain, so the
            // wording may change around it.
            EXPECT_NE(error.find(c.out), std::string::npos) << c.pattern << ": " << error;
        }
    }
    // Overlong: the whole pattern is bounded, whatever its parts.
    std::string out;
    std::string error;
    // 70 A's and "{8}" make 73 characters, over the 64 allowed. The error names both the limit and
    // the SNFORMAT variable.
    EXPECT_FALSE(labels::FormatSerial(std::string(70, 'A') + "{8}", "1", out, error));
    EXPECT_NE(error.find("длиннее 64"), std::string::npos) << error;
    EXPECT_NE(error.find("SNFORMAT"), std::string::npos) << error;
    // 61 + 3 = 64 characters is exactly at the bound and passes, even though the text it produces
    // is 69 long.
    EXPECT_TRUE(labels::FormatSerial(std::string(61, 'A') + "{8}", "1", out, error)) << error;
}

}  // namespace
