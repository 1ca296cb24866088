// Schedule CSV files and the column operations, without a window.
#include <gtest/gtest.h>

#include <algorithm>

#include "base/cp1251.h"
#include "small_tmpfs.h"
#include "tab_logic/sched_columns.h"
#include "tab_logic/sched_csv.h"
#include "temp_dir.h"

namespace tab_logic {
namespace {

// Columns 1 to kSchedTextColumns of one row with "|" after each, so an empty row reads as ten
// bars.
std::string Row(const SchedTable& t, int row) {
    std::string s;
    for (int c = 1; c <= kSchedTextColumns; ++c) {
        s += t.Text(row, c) + "|";
    }
    return s;
}

TEST(SchedCsvTest, Lines) {
    using L = SchedCsvLine;
    // Cells come in time/value pairs. A field left without its partner at the end of the line is
    // dropped, so "7;5:00;80;18:00" keeps two cells, and twelve fields keep only the first ten.
    // Leading zeros and blanks in the day number are read. Text after a closing quote is appended,
    // and an unclosed quote runs to the line's end. A first field with a letter before any digit,
    // or a line with no ';', is Skipped. A number that falls outside 1–366, carries trailing
    // letters or is negative is BadDay.
    const struct {
        const char* line;
        SchedCsvLine taken;
        int row;
        const char* cells;  // columns 1..10 of that row afterwards, "|" after each
    } cases[] = {
        {"7;5:00", L::Taken, 7, "||||||||||"},
        {"7;5:00;80", L::Taken, 7, "5:00|80|||||||||"},
        {"7;5:00;80;18:00", L::Taken, 7, "5:00|80|||||||||"},
        {"7;5:00;;", L::Taken, 7, "5:00||||||||||"},
        {"7;5:00;80;18:00;5;", L::Taken, 7, "5:00|80|18:00|5|||||||"},
        {"5;06:45:00;0;18:30:00;100;;;;;;;", L::Taken, 5, "06:45:00|0|18:30:00|100|||||||"},
        {"9;a;b;c;d;e;f;g;h;i;j;k;l", L::Taken, 9, "a|b|c|d|e|f|g|h|i|j|"},
        {"007;1:00;2", L::Taken, 7, "1:00|2|||||||||"},
        {" 366;x;y", L::Taken, 366, "x|y|||||||||"},
        // A spreadsheet's quoted fields: "" inside is one quote, ";" inside is text.
        {"\"5\";\"06:45\";\"80\";\"18:30\";\"100\"", L::Taken, 5, "06:45|80|18:30|100|||||||"},
        {"5;\"6:00\";\"a;b\";\"say \"\"hi\"\"\";7", L::Taken, 5, "6:00|a;b|say \"hi\"|7|||||||"},
        {"5;\"6:00\"x;\"unclosed", L::Taken, 5, "6:00x|unclosed|||||||||"},
        // Headings, notes and a spreadsheet's empty rows are passed over.
        {"a7;5:00;80", L::Skipped, 0, ""},
        {"№;Время 1;DIMM 1", L::Skipped, 0, ""},
        {";;;;;;;;;;", L::Skipped, 0, ""},
        {"7", L::Skipped, 0, ""},
        {"", L::Skipped, 0, ""},
        // A day number the device has no day for is refused, not dropped.
        {"0;5:00;80", L::BadDay, 0, ""},
        {"367;5:00;80", L::BadDay, 0, ""},
        {"400;5:00;80", L::BadDay, 0, ""},
        {"-1;5:00;80", L::BadDay, 0, ""},
        {"12a;5:00;80", L::BadDay, 0, ""},
        {"99999999999999;5:00;80", L::BadDay, 0, ""},
    };
    // Each line goes into a fresh table, and every day row other than the named one must stay
    // empty, so no line touches another day.
    for (const auto& c : cases) {
        SchedTable t;
        EXPECT_EQ(ApplySchedCsvLine(c.line, t), c.taken) << c.line;
        if (c.taken == L::Taken) {
            EXPECT_EQ(Row(t, c.row), c.cells) << c.line;
        }
        for (int row = 1; row <= kSchedDays; ++row) {
            if (row != c.row) {
                ASSERT_EQ(Row(t, row), "||||||||||") << c.line << " row " << row;
            }
        }
    }
}

TEST(SchedCsvTest, Utf8MarkAndRefusedLines) {
    // A spreadsheet's UTF-8 file: the mark is not part of day 1's number and
    // the letters are UTF-8, not Windows-1251.
    SchedTable t;
    SchedCsvRead read;
    ParseSchedCsv(
        "\xEF\xBB\xBF"
        "1;6:00;1;ночь;2\r\n400;1:00;1\r\n2;8:00;3\r\n0;1:00;1\r\n",
        t, &read);
    EXPECT_EQ(Row(t, 1), "6:00|1|ночь|2|||||||");
    EXPECT_EQ(Row(t, 2), "8:00|3|||||||||");
    EXPECT_EQ(read.bad_line, 2);
    EXPECT_EQ(read.bad_day, "400");
    EXPECT_EQ(read.bad_lines, 2);
    // The message names the file, the first refused line, its day text and how many such lines
    // there are.
    EXPECT_EQ(SchedCsvLoadMessage("/x/y.csv", SchedCsvLoad{SchedCsvOutcome::Loaded, 0, 0, read}),
              "Файл /x/y.csv, строка 2: номер дня «400» вне диапазона 1–366, строка не "
              "загружена. Таких строк в файле: 2.");
    // Without the mark the same bytes are Windows-1251.
    SchedTable w;
    // The same word as Windows-1251 bytes, read without the mark, gives the same cell.
    ParseSchedCsv("1;6:00;1;\xED\xEE\xF7\xFC;2\r\n", w);
    EXPECT_EQ(Row(w, 1), "6:00|1|ночь|2|||||||");
}

TEST(SchedCsvTest, LoadRefusesWhatIsNoScheduleFileAndKeepsTheGrid) {
    testing_support::TempDir dir;
    SchedTable t;
    // A refused load must leave this cell as it is, and a successful one must clear it.
    t.SetText(3, 3, "kept");
    SchedCsvLoad load;
    // Larger than the limit: refused from its size, before it is read.
    const std::string big = dir.File("big.csv");
    {
        std::string line = "1;6:00;1;7:00;2;\r\n";
        std::string bytes;
        // Repeats the 18-byte line until the size is above the limit.
        while (bytes.size() <= kSchedCsvMaxBytes) {
            bytes += line;
        }
        testing_support::WriteBytes(big, bytes);
    }
    EXPECT_FALSE(LoadSchedCsv(big, t, load));
    EXPECT_EQ(load.outcome, SchedCsvOutcome::TooLarge);
    EXPECT_GT(load.size, kSchedCsvMaxBytes);
    // The message gives the limit both in megabytes and in bytes.
    EXPECT_NE(SchedCsvLoadMessage(big, load).find("не больше 1 МБ (1048576 байт)"),
              std::string::npos)
        << SchedCsvLoadMessage(big, load);
    EXPECT_EQ(t.Text(3, 3), "kept");
    // A folder, a missing file: refused with the reason; the grid stays.
    EXPECT_FALSE(LoadSchedCsv(dir.Path(), t, load));
    EXPECT_EQ(load.outcome, SchedCsvOutcome::NotRegular);
    EXPECT_FALSE(LoadSchedCsv(dir.File("missing.csv"), t, load));
    EXPECT_EQ(load.outcome, SchedCsvOutcome::NotOpened);
    // rfind at position 0 checks that the message begins with the open-failure text, with the
    // reason after it.
    EXPECT_EQ(SchedCsvLoadMessage("m.csv", load).rfind("Не удалось открыть файл m.csv: ", 0), 0u);
    EXPECT_EQ(t.Text(3, 3), "kept");
    // Just within the limit, read in blocks: every line counts.
    const std::string edge = dir.File("edge.csv");
    std::string bytes = "5;6:00;1;7:00;2;\r\n";
    // The 18-byte first line plus newlines bring the size to the limit less 20. The 18-byte day 6
    // line follows, and resize pads the last 2 bytes, so the file is exactly kSchedCsvMaxBytes
    // with a record near its end.
    bytes += std::string(kSchedCsvMaxBytes - bytes.size() - 20, '\n');
    bytes += "6;8:00;3;9:00;4;\r\n";
    bytes.resize(kSchedCsvMaxBytes, '\n');
    testing_support::WriteBytes(edge, bytes);
    ASSERT_TRUE(LoadSchedCsv(edge, t, load));
    EXPECT_EQ(Row(t, 5), "6:00|1|7:00|2|||||||");
    EXPECT_EQ(Row(t, 6), "8:00|3|9:00|4|||||||");
    // A load replaces the whole grid, so the earlier cell is now empty.
    EXPECT_EQ(t.Text(3, 3), "");
    // Nothing was refused, so there is no message.
    EXPECT_EQ(SchedCsvLoadMessage(edge, load), "");
}

TEST(SchedCsvTest, FileLinesCrLfAndLongLines) {
    SchedTable t;
    // CR dropped anywhere, LF ends a line, a line of more than 255 bytes is
    // read as two: its rest ("8;...") is a line of its own.
    const std::string longer = "7;" + std::string(253, 'x') + "8;6:00;1";
    ParseSchedCsv("1;6:00;1;7:\r00;2\r\n2;8:00;3\n" + longer + "\n", t);
    EXPECT_EQ(Row(t, 1), "6:00|1|7:00|2|||||||");
    EXPECT_EQ(Row(t, 2), "8:00|3|||||||||");
    EXPECT_EQ(Row(t, 7), "||||||||||");  // its field had no ";" after it within the line
    EXPECT_EQ(Row(t, 8), "6:00|1|||||||||");
}

TEST(SchedCsvTest, SaveThenLoadReproducesEveryCell) {
    testing_support::TempDir dir;
    SchedTable saved;
    for (int row = 1; row <= kSchedDays; ++row) {
        for (int c = 1; c <= kSchedTextColumns; ++c) {
            // Times, numbers, empty cells, Cyrillic text, blanks kept as typed.
            const int kind = (row * 7 + c) % 5;
            std::string text = kind == 0       ? ""
                               : kind == 1     ? std::to_string(row) + ":" + std::to_string(c)
                               : kind == 2     ? std::to_string(row * c % 256)
                               : kind == 3     ? "ночь " + std::to_string(c)
                               : row % 50 == 0 ? "a;\"b\""
                                               : " 6:00 ";
            saved.SetText(row, c, text);
        }
    }
    const std::string path = dir.File("sched.csv");
    int error = -1;
    // SaveSchedCsv reports its error code through the last argument, and 0 means success.
    ASSERT_TRUE(SaveSchedCsv(path, saved, error));
    EXPECT_EQ(error, 0);
    const std::string bytes = testing_support::ReadBytes(path);
    // The file holds exactly the bytes SchedCsvBytes builds from the same table.
    EXPECT_EQ(bytes, SchedCsvBytes(saved));
    std::string first = "1;";
    for (int c = 1; c <= kSchedTextColumns; ++c) {
        first += saved.Text(1, c) + ";";
    }
    // A line is the day number and each cell, with ';' after every field, in Windows-1251 and
    // ending in CRLF.
    EXPECT_EQ(bytes.substr(0, bytes.find('\n') + 1), base::Utf8ToCp1251(first) + "\r\n");
    // One line per day and no header line.
    EXPECT_EQ(std::count(bytes.begin(), bytes.end(), '\n'), kSchedDays);
    EXPECT_NE(bytes.find("\xED\xEE\xF7\xFC"), std::string::npos);  // "ночь" in Windows-1251
    SchedTable loaded;
    // A stale cell that the load must overwrite.
    loaded.SetText(3, 3, "old");
    SchedCsvLoad load;
    ASSERT_TRUE(LoadSchedCsv(path, loaded, load));
    for (int row = 1; row <= kSchedDays; ++row) {
        ASSERT_EQ(Row(loaded, row), Row(saved, row)) << row;
    }
    EXPECT_NE(bytes.find(";\"a;\"\"b\"\"\";"), std::string::npos);  // quoted, quotes doubled
}

TEST(SchedCsvTest, AFailedSaveKeepsTheOldFile) {
    SchedTable t;
    t.SetText(1, 1, "6:00");
    int error = 0;
    // A missing folder fails with a nonzero error. This part runs even when the tmpfs cannot be
    // mounted.
    EXPECT_FALSE(SaveSchedCsv("/nonexistent-folder/sched.csv", t, error));
    EXPECT_NE(error, 0);

    testing_support::SmallTmpfs fs(64);
    if (!fs.Mounted()) {
        GTEST_SKIP() << "needs root for a small tmpfs";
    }
    const std::string path = fs.File("sched.csv");
    ASSERT_TRUE(SaveSchedCsv(path, t, error));
    const std::string before = testing_support::ReadBytes(path);
    // Fill takes the space that is left, so a larger file can no longer be written.
    ASSERT_TRUE(fs.Fill());
    FillColumn(t, 2, std::string(20, '9'));  // a larger file that no longer fits
    EXPECT_FALSE(SaveSchedCsv(path, t, error));
    // After the failed save the file still holds its earlier bytes, not a truncated copy.
    EXPECT_EQ(testing_support::ReadBytes(path), before);
}

TEST(SchedColumnsTest, Operations) {
    auto table = [] {
        SchedTable t;
        t.SetText(1, 1, "23:59:30");
        t.SetText(2, 1, "6:00");
        t.SetText(3, 1, "x");
        t.SetText(4, 1, "0:00:05");
        t.SetText(1, 2, "250");
        t.SetText(2, 2, "");
        t.SetText(3, 2, "abc");
        t.SetText(4, 2, "3");
        return t;
    };
    // Times are clamped to 0:00 through 23:59:59 and printed with seconds only when these are not
    // zero. Values are clamped to 0–255, with empty and unreadable cells counting as 0. Cells that
    // are not times, such as "x", stay as typed. A time operation on a value column, a paste onto
    // the same column or from column 0, and a fill of column 11 change nothing.
    const struct {
        const char* name;
        void (*op)(SchedTable&);
        const char* column1;  // rows 1..4, "|" after each
        const char* column2;
    } cases[] = {
        {"time +60", [](SchedTable& t) { AddColumnTime(t, 1, 60); }, "23:59:59|6:01|x|0:01:05|",
         "250||abc|3|"},
        {"time -10", [](SchedTable& t) { AddColumnTime(t, 1, -10); }, "23:59:20|5:59:50|x|0:00|",
         "250||abc|3|"},
        {"time on a value column", [](SchedTable& t) { AddColumnTime(t, 2, 60); },
         "23:59:30|6:00|x|0:00:05|", "250||abc|3|"},
        {"value +10", [](SchedTable& t) { AddColumnValue(t, 2, 10); }, "23:59:30|6:00|x|0:00:05|",
         "255|10|10|13|"},
        {"value -5", [](SchedTable& t) { AddColumnValue(t, 2, -5); }, "23:59:30|6:00|x|0:00:05|",
         "245|0|0|0|"},
        {"fill", [](SchedTable& t) { FillColumn(t, 2, "0"); }, "23:59:30|6:00|x|0:00:05|",
         "0|0|0|0|"},
        {"paste 1 onto 2", [](SchedTable& t) { PasteColumn(t, 2, 1); }, "23:59:30|6:00|x|0:00:05|",
         "23:59:30|6:00|x|0:00:05|"},
        {"paste onto itself", [](SchedTable& t) { PasteColumn(t, 1, 1); },
         "23:59:30|6:00|x|0:00:05|", "250||abc|3|"},
        {"paste from column 0", [](SchedTable& t) { PasteColumn(t, 1, 0); },
         "23:59:30|6:00|x|0:00:05|", "250||abc|3|"},
        {"fill the date column", [](SchedTable& t) { FillColumn(t, 11, "x"); },
         "23:59:30|6:00|x|0:00:05|", "250||abc|3|"},
    };
    for (const auto& c : cases) {
        SchedTable t = table();
        c.op(t);
        std::string col1, col2;
        for (int row = 1; row <= 4; ++row) {
            col1 += t.Text(row, 1) + "|";
            col2 += t.Text(row, 2) + "|";
        }
        EXPECT_EQ(col1, c.column1) << c.name;
        EXPECT_EQ(col2, c.column2) << c.name;
    }
    SchedTable t = table();
    EXPECT_TRUE(ColumnHoldsTimes(t, 1));  // the value operations leave it alone
    EXPECT_FALSE(ColumnHoldsTimes(t, 2));
    // The whole column: row 366 too; every empty cell counts as 0.
    AddColumnValue(t, 2, 1);
    EXPECT_EQ(t.Text(366, 2), "1");
    // Hours have no leading zero, and seconds appear only when not zero.
    EXPECT_EQ(ColumnTimeText(86399), "23:59:59");
    EXPECT_EQ(ColumnTimeText(3600 * 7), "7:00");
}

}  // namespace
}  // namespace tab_logic
