#include <gtest/gtest.h>

#include "config/temp_dir.h"
#include "engine/results_archive.h"

namespace engine {
namespace {

base::LocalTime When() {
    base::LocalTime t;
    t.year = 2026;
    t.month = 3;
    t.day = 7;
    t.hour = 9;
    t.minute = 5;
    t.second = 4;
    return t;
}

TEST(ResultsArchiveTest, NewFileGetsTheHeaderThenRecords) {
    testing_support::TempDir dir;
    TEST_RESULT r;
    r.text[0] = "S/N: 0";
    r.text[10] = "RSSI=-61,SNR=9";
    r.text[11] = "not archived";
    ASSERT_TRUE(
        ResultsArchive::WriteArchive(dir.Path() + "/", true, "OK", 7, 4294967295u, r, When()));
    ASSERT_TRUE(ResultsArchive::WriteArchive(dir.Path() + "/", true, "OK", 7, 12, r, When()));
    const std::string header =
        "\xC4\xE0\xF2\xE0;\xC2\xF0\xE5\xEC\xFF;\xD1\xF2\xE5\xED\xE4;S/N;\xD2\xE5\xF1\xF2"
        "1;";
    const std::string text = testing_support::ReadBytes(dir.File("Ok.csv"));
    EXPECT_EQ(text.rfind(header, 0), 0u);
    EXPECT_NE(text.find("\xD0\xE5\xE7\xF3\xEB\xFC\xF2\xE0\xF2;\r\n"
                        "07.03.2026;09.05.04;7;4294967295;S/N: 0;;;;;;;;;;RSSI=-61,SNR=9;OK;\r\n"
                        "07.03.2026;09.05.04;7;12;"),
              std::string::npos)
        << text;
    EXPECT_EQ(std::count(text.begin(), text.end(), '\n'), 3);
}

TEST(ResultsArchiveTest, FailureRecordCarriesTheFailureText) {
    testing_support::TempDir dir;
    TEST_RESULT r;
    ASSERT_TRUE(ResultsArchive::WriteArchive(
        dir.Path() + "/", false, "Пониженное напряжение питания U220=170", 3, 0, r, When()));
    const std::string text = testing_support::ReadBytes(dir.File("Error.csv"));
    EXPECT_NE(
        text.find("07.03.2026;09.05.04;3;0;;;;;;;;;;;;\xCF\xEE\xED\xE8\xE6\xE5\xED\xED\xEE"
                  "\xE5 \xED\xE0\xEF\xF0\xFF\xE6\xE5\xED\xE8\xE5 \xEF\xE8\xF2\xE0\xED\xE8\xFF "
                  "U220=170;\r\n"),
        std::string::npos);
    EXPECT_FALSE(
        ResultsArchive::WriteArchive(dir.Path() + "/missing/", false, "x", 1, 1, r, When()));
}

}  // namespace
}  // namespace engine
