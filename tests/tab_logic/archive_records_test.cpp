/*
 * Tests ArchiveRecords against the station's own archive writer and against hand-made Windows-1251
 * text. Records come back newest first and fields split on ';', with the result field taking the
 * rest of the line. Short records are padded to the header's width. The serial and result filters
 * find their columns by title, or by the station's record layout when there are no titles. The
 * display order shows every column once and puts the result right after S/N.
 */
#include "tab_logic/archive_records.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "base/cp1251.h"
#include "engine/results_archive.h"
#include "temp_dir.h"

namespace tab_logic {
namespace {

using Fields = std::vector<std::string>;

// Collects one field from every record in Count order, which is newest first, so a file's column
// reads from bottom to top.
std::vector<std::string> Column(const ArchiveRecords& a, size_t column) {
    std::vector<std::string> values;
    for (size_t k = 0; k < a.Count(); ++k) {
        values.push_back(a.Record(k)[column]);
    }
    return values;
}

// What the station writes is what the viewer reads: three failed runs
// through the archive writer itself.
TEST(ArchiveRecordsTest, ReadsTheStationsArchiveNewestFirst) {
    testing_support::TempDir dir;
    engine::TEST_RESULT result;
    result.text[0] = "Версия ПО: 3.10";
    const char* verdicts[] = {"Напряжение 220 В вне допуска", "Нет ответа от устройства",
                              "Ошибка join"};
    for (int k = 0; k < 3; ++k) {
        const base::LocalTime when{2026, 12, 12, 9, 30 + k, 5};
        // Each call appends one record as station 7, with serials 101 to 103 one minute apart and
        // one verdict each. A failed write stops the test before anything is parsed.
        ASSERT_TRUE(engine::ResultsArchive::WriteArchive(
            dir.Path() + "/", false, verdicts[k], 7, static_cast<uint32_t>(101 + k), result, when));
    }
    // Error.csv is parsed from its raw bytes, so the Windows-1251 header and verdicts must also
    // come back as the UTF-8 titles below.
    const ArchiveRecords a =
        ArchiveRecords::Parse(testing_support::ReadBytes(dir.File("Error.csv")));

    EXPECT_EQ(a.Header(),
              (Fields{"Дата", "Время", "Стенд", "S/N", "Тест1", "Тест2", "Тест3", "Тест4", "Тест5",
                      "Тест6", "Тест7", "Тест8", "Тест9", "Тест10", "Тест11", "Результат"}));
    ASSERT_EQ(a.Count(), 3u);
    // Column 3 is S/N, and the last serial written (103) is record 0.
    EXPECT_EQ(Column(a, 3), (Fields{"103", "102", "101"}));
    // Times come back with dots between hours, minutes and seconds.
    EXPECT_EQ(Column(a, 1), (Fields{"09.32.05", "09.31.05", "09.30.05"}));
    EXPECT_EQ(Column(a, 15),
              (Fields{"Ошибка join", "Нет ответа от устройства", "Напряжение 220 В вне допуска"}));
    EXPECT_EQ(a.Record(0)[0], "12.12.2026");
    // The first of result.text lands in Тест1, which is column 4, and the unset ones stay empty.
    EXPECT_EQ(a.Record(0)[4], "Версия ПО: 3.10");
    EXPECT_EQ(a.Record(0)[5], "");
    // Date, time, station and S/N keep their places, the result (15) moves right after S/N, and
    // the eleven test columns follow.
    EXPECT_EQ(a.ColumnOrder(),
              (std::vector<size_t>{0, 1, 2, 3, 15, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 14}));
}

// Lines as a hand-edited or damaged file may hold them; "Результат" is
// "\xD0\xE5\xE7\xF3\xEB\xFC\xF2\xE0\xF2" in Windows-1251.
TEST(ArchiveRecordsTest, LineForms) {
    // The trailing ';' closes the last field rather than opening an empty one, so this header has
    // three titles.
    const std::string header = "A;S/N;\xD0\xE5\xE7\xF3\xEB\xFC\xF2\xE0\xF2;\r\n";
    struct Case {
        const char* what;
        std::string bytes;
        std::vector<Fields> records;  // newest first
    };
    const Case cases[] = {
        {"empty file", "", {}},
        {"header alone", header, {}},
        {"bare LF and no line end at the end",
         "A;S/N;R;\n1;5;OK;\n2;6;OK;",
         {{"2", "6", "OK"}, {"1", "5", "OK"}}},
        {"blank lines skipped",
         header + "\r\n1;5;OK;\r\n  \r\n2;6;OK;\r\n\r\n",
         {{"2", "6", "OK"}, {"1", "5", "OK"}}},
        {"\";\" inside the result", header + "1;5;a;b;c;\r\n", {{"1", "5", "a;b;c"}}},
        {"short record padded", header + "1;\r\n", {{"1", "", ""}}},
        {"empty fields kept", header + ";;\xCE\xCA;\r\n", {{"", "", "ОК"}}},
    };
    // Each case parses its own bytes, and its records are compared newest first with the case name
    // shown on failure.
    for (const Case& c : cases) {
        const ArchiveRecords a = ArchiveRecords::Parse(c.bytes);
        std::vector<Fields> records;
        for (size_t k = 0; k < a.Count(); ++k) {
            records.push_back(a.Record(k));
        }
        EXPECT_EQ(records, c.records) << c.what;
    }
    EXPECT_EQ(ArchiveRecords::Parse(header).Header(), (Fields{"A", "S/N", "Результат"}));
    // An empty file gives no header at all, not one empty title.
    EXPECT_TRUE(ArchiveRecords::Parse("").Header().empty());
}

TEST(ArchiveRecordsTest, FiltersBySerialNumberAndResult) {
    // Columns found by title, not by place.
    const ArchiveRecords a =
        ArchiveRecords::Parse(base::Utf8ToCp1251("Результат;Стенд;S/N;\r\n"
                                                 "OK;7;12345;\r\n"
                                                 "ОШИБКА: Нет ответа;7;12399;\r\n"
                                                 "Ёмкость мала;8;512;\r\n"
                                                 "ok;8;0;\r\n"));
    struct Case {
        const char* sn;
        const char* result;
        std::vector<size_t> rows;  // 0 the newest ("ok;8;0")
    };
    // Row numbers count from the newest record, so 0 is the last line and 3 the first. A serial
    // filter matches a trimmed substring, so "123" hits both 12345 and 12399. A result filter
    // matches a trimmed, case-insensitive substring, Cyrillic and Ё included. When both are given,
    // both must match, and the header is never a candidate.
    const Case cases[] = {
        {"", "", {0, 1, 2, 3}}, {"123", "", {2, 3}}, {"  12345 ", "", {3}},    {"512", "", {1}},
        {"", "ok", {0, 3}},     {"", "ошибка", {2}}, {"", " нет ОТВЕТА", {2}}, {"", "ёМК", {1}},
        {"123", "ok", {3}},     {"777", "", {}},     {"", "Стенд", {}},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(a.Filter(c.sn, c.result), c.rows)
            << "sn '" << c.sn << "' result '" << c.result << "'";
    }
}

TEST(ArchiveRecordsTest, WithoutTitlesTheRecordLayoutPlacesTheColumns) {
    // S/N is the fourth field and the result the last one, as the station writes them.
    const ArchiveRecords a =
        ArchiveRecords::Parse("d;t;s;n;x;r;\r\n1;2;7;4711;x;OK;\r\n1;2;7;99;x;BAD;\r\n");
    // Record 1 is the older line, since records are listed newest first.
    EXPECT_EQ(a.Filter("4711", ""), (std::vector<size_t>{1}));
    EXPECT_EQ(a.Filter("", "bad"), (std::vector<size_t>{0}));
    // The result at index 5 moves after S/N at index 3, just as with titled columns.
    EXPECT_EQ(a.ColumnOrder(), (std::vector<size_t>{0, 1, 2, 3, 5, 4}));
}

TEST(ArchiveRecordsTest, ColumnOrderShowsEveryColumnOnce) {
    struct Case {
        const char* header;
        std::vector<size_t> order;
    };
    // Without titles, S/N is the fourth field and the result the last. In "a;b;c;d;" both fall on
    // the same column, which still appears once.
    const Case cases[] = {
        {"", {}},
        {"R;", {0}},
        {"S/N;Результат;", {0, 1}},
        {"Результат;x;S/N;y;", {1, 2, 0, 3}},
        {"a;b;c;", {0, 1, 2}},       // no S/N column: the result stays last
        {"a;b;c;d;", {0, 1, 2, 3}},  // the S/N place is the result's
    };
    for (const Case& c : cases) {
        EXPECT_EQ(ArchiveRecords::Parse(base::Utf8ToCp1251(c.header)).ColumnOrder(), c.order)
            << c.header;
    }
}

}  // namespace
}  // namespace tab_logic
