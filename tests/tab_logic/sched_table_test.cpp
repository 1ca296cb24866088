// The schedule editor's data without a window: day labels, the table and
// its grid texts, the row checks, the status line.
#include <gtest/gtest.h>

#include "tab_logic/day_label.h"
#include "tab_logic/sched_status.h"
#include "tab_logic/sched_table.h"

namespace tab_logic {
namespace {

// DayLabel turns a one-based day of the year into a day and a month name. In a leap year day 60 is
// 29 February and day 366 exists. In a common year day 60 is 1 March, and day 366 gives an empty
// label, as do day 0 and anything past 366.
TEST(DayLabelTest, LeapAndCommonYears) {
    const struct {
        int day, year;
        const char* label;
    } cases[] = {
        {1, 2024, "1 января"},
        {31, 2024, "31 января"},
        {32, 2024, "1 февраля"},
        {60, 2024, "29 февраля"},
        {61, 2024, "1 марта"},
        {366, 2024, "31 декабря"},
        {59, 2026, "28 февраля"},
        {60, 2026, "1 марта"},
        {365, 2026, "31 декабря"},
        {366, 2026, ""},
        {0, 2024, ""},
        {367, 2024, ""},
        {-5, 2026, ""},
        {244, 2026, "1 сентября"},
        {306, 2024, "1 ноября"},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(DayLabel(c.day, c.year), c.label) << c.day << " " << c.year;
    }
}

// Row 1's ten texts, checked, then shown again from the record.
struct RowCase {
    // Columns 1 to 10 as five time, level pairs; a null entry is set as an empty cell.
    std::array<const char*, 10> texts;
    SchedFault fault;
    int column;  // where the fault is shown
    // What the cells read after ShowSchedRow rebuilds them from the stored record; null means
    // empty.
    std::array<const char*, 10> shown;
};

// Each case uses a fresh table. The record keeps what bytes it can even when the row faults:
// levels of 300, 256 and -1 are stored as their low byte (44, 0, 255) and an unreadable level as
// 0, while a time the slot cannot hold leaves its pair empty. "7:60" and "7:00:60" carry over into
// 08:00:00 and 07:01:00, yet still fault as Time.
TEST(SchedTableTest, RowsCheckedAndShownAgain) {
    using F = SchedFault;
    // A time without a level faults at its level column, and a level without a time faults at its
    // time column. NotIncreasing points at the later time column. "6:00:01" is 21601 s, which
    // halves to the same 10800 units as 6:00, so it does not rise and is shown as 06:00:00.
    const RowCase cases[] = {
        {{"6:00", "80", "18:30", "255"}, F::None, 0, {"06:00:00", "80", "18:30:00", "255"}},
        // 23:59:59 is 43199 units, shown as 23:59:58.
        {{" 6:0:30 ", "1", "23:59:59", "2", "", "", "", "", "", ""},
         F::None,
         0,
         {"06:00:30", "1", "23:59:58", "2"}},
        {{"6:00", "5", "", "", "7:00", "9"},
         F::None,
         0,
         {"06:00:00", "5", "", "", "07:00:00", "9"}},
        // What the device cannot hold is named, never cut or dropped.
        {{"6:00", "80", "18:30", "300"}, F::Dimm, 4, {"06:00:00", "80", "18:30:00", "44"}},
        {{"6:00", "80", "18:30", "256"}, F::Dimm, 4, {"06:00:00", "80", "18:30:00", "0"}},
        {{"6:00", "-1", "18:30", "2"}, F::Dimm, 2, {"06:00:00", "255", "18:30:00", "2"}},
        {{"6:00", "abc", "18:30", "2"}, F::Dimm, 2, {"06:00:00", "0", "18:30:00", "2"}},
        {{"6:00", "1", "25:61", "2"}, F::Time, 3, {"06:00:00", "1"}},
        {{"6:00", "1", "24:00", "2"}, F::Time, 3, {"06:00:00", "1"}},
        {{"6:00", "1", "7:60", "2"}, F::Time, 3, {"06:00:00", "1", "08:00:00", "2"}},
        {{"6:00", "1", "7:00:60", "2"}, F::Time, 3, {"06:00:00", "1", "07:01:00", "2"}},
        {{"abc", "1", "7:00", "2"}, F::Time, 1, {"", "", "07:00:00", "2"}},
        {{"6:00", "1", "7:00:00:00", "2"}, F::Time, 3, {"06:00:00", "1", "07:00:00", "2"}},
        {{"6:00", "1", "7", "2"}, F::Time, 3, {"06:00:00", "1"}},
        {{"6:00", "", "7:00", "2"}, F::TimeWithoutDimm, 2, {"06:00:00", "0", "07:00:00", "2"}},
        {{"6:00", "1", "", "2", "8:00", "3"},
         F::DimmWithoutTime,
         3,
         {"06:00:00", "1", "", "", "08:00:00", "3"}},
        {{"6:00", "80"}, F::TooFewPoints, 3, {"06:00:00", "80"}},
        {{"18:00", "5", "06:00", "5"}, F::NotIncreasing, 3, {"18:00:00", "5", "06:00:00", "5"}},
        {{"6:00", "5", "6:00:01", "9"}, F::NotIncreasing, 3, {"06:00:00", "5", "06:00:00", "9"}},
        {{}, F::TooFewPoints, 1, {}},
    };
    for (size_t k = 0; k < std::size(cases); ++k) {
        SchedTable table;
        for (int c = 0; c < 10; ++c) {
            table.SetText(1, c + 1, cases[k].texts[c] ? cases[k].texts[c] : "");
        }
        SchedRowFault fault;
        // The check returns true only when no fault is found, and it fills in the fault's row even
        // then.
        EXPECT_EQ(table.CheckSchedRow(1, &fault), cases[k].fault == F::None) << k;
        EXPECT_EQ(fault.fault, cases[k].fault) << k;
        EXPECT_EQ(fault.row, 1) << k;
        if (cases[k].fault != F::None) {
            EXPECT_EQ(fault.column, cases[k].column) << k;
        }
        // SetText and Text take 1-based rows, while ShowSchedRow and Day take the 0-based record
        // index, so record 0 refills row 1.
        table.ShowSchedRow(0);
        for (int c = 0; c < 10; ++c) {
            EXPECT_EQ(table.Text(1, c + 1), cases[k].shown[c] ? cases[k].shown[c] : "")
                << k << " column " << c + 1;
        }
    }
}

// The message names the row, the column's heading (column 3 is «Время 2», column 4 is «DIMM 2»)
// and the cell's text with its blanks trimmed.
TEST(SchedTableTest, FaultMessagesNameTheRowAndColumn) {
    SchedTable table;
    table.SetText(5, 3, " 25:61 ");
    table.SetText(7, 4, "300");
    EXPECT_EQ(SchedFaultMessage(table, {5, 3, SchedFault::Time}),
              "Строка номер 5 содержит ошибочные данные !\nСтолбец «Время 2»: время «25:61» не "
              "читается: нужно Ч:ММ или Ч:ММ:СС от 0:00 до 23:59:59.");
    EXPECT_EQ(SchedFaultMessage(table, {7, 4, SchedFault::Dimm}),
              "Строка номер 7 содержит ошибочные данные !\nСтолбец «DIMM 2»: уровень «300» не "
              "читается: нужно целое число от 0 до 255.");
    EXPECT_EQ(SchedFaultMessage(table, {9, 1, SchedFault::TooFewPoints}),
              "Строка номер 9 содержит ошибочные данные !\nСтолбец «Время 1»: в строке меньше "
              "двух точек переключения.");
}

// Every one of the kSchedDays rows is first filled with valid values, so the whole check returns
// 0.
TEST(SchedTableTest, TableCheckStopsAtTheFirstInvalidRow) {
    SchedTable table;
    for (int row = 1; row <= kSchedDays; ++row) {
        table.SetText(row, 1, "6:00");
        table.SetText(row, 2, "10");
        table.SetText(row, 3, "18:00");
        table.SetText(row, 4, "20");
    }
    EXPECT_EQ(table.CheckSchedTable(), 0);
    EXPECT_EQ(table.Day(365)[0], 0x30);  // 21600 s = 10800 units
    table.SetText(100, 3, "5:00");
    table.SetText(200, 1, "");
    // Clearing the records before the second check shows which rows that check stores.
    table.ClearRecords();
    SchedRowFault fault;
    // The check returns the 1-based number of the first invalid row. Row 100's 5:00 comes after
    // 6:00, so the check stops there and never reaches the emptied row 200.
    EXPECT_EQ(table.CheckSchedTable(&fault), 100);
    EXPECT_EQ(fault.column, 3);
    EXPECT_EQ(fault.fault, SchedFault::NotIncreasing);
    // Rows up to the invalid one are stored, the invalid one too, none after.
    EXPECT_EQ(table.Day(98)[5], 20);
    EXPECT_EQ(table.Day(99)[3], 0x28);  // 5:00 = 9000 units: 0x2328
    EXPECT_EQ(table.Day(99)[4], 0x23);
    // Record 100 is row 101, which comes after the stop, so it keeps the cleared 0xFF bytes.
    EXPECT_EQ(table.Day(100)[0], 0xFF);
    // Rows outside the grid are never valid and change nothing.
    EXPECT_FALSE(table.CheckSchedRow(0));
    EXPECT_FALSE(table.CheckSchedRow(367));
    EXPECT_FALSE(table.SetText(367, 1, "x"));
    EXPECT_FALSE(table.SetText(1, 11, "x"));
    EXPECT_EQ(table.Text(1, 0), "");
}

// StoreDays copies 15 bytes per day into the 0-based records, and it returns false when the first
// index is outside the table.
TEST(SchedTableTest, DaysFromTheDeviceStayInTheTable) {
    SchedTable table;
    std::array<uint8_t, 120> group;
    for (size_t k = 0; k < group.size(); ++k) {
        group[k] = static_cast<uint8_t>(k);
    }
    // Eight days from index 362 on: the four past the table are dropped.
    EXPECT_TRUE(table.StoreDays(362, group.data(), 8));
    // Record 365 is the fourth day of the group, so its last byte is 3 * 15 + 14 = 59.
    EXPECT_EQ(table.Day(365)[14], 59);
    EXPECT_FALSE(table.StoreDays(366, group.data(), 1));
    EXPECT_FALSE(table.StoreDays(-1, group.data(), 1));
    table.ShowAllSched();
    // 45 + 46 * 256 = 11821 units, which is 23642 s.
    EXPECT_EQ(table.Text(366, 1), "06:34:02");  // bytes 45, 46: 11821 units
    // Record 0 was never stored, so row 1 shows empty.
    EXPECT_EQ(table.Text(1, 1), "");
}

// A non-negative argument is a 0-based record index shown 1-based, and a group of eight shows its
// range. -1 reports success with the seconds taken, -3 an interruption, and other negatives an
// error. For the checksum, -4 has a message of its own, and the checksum is printed as eight
// upper-case hex digits.
TEST(SchedStatusTest, EveryTextOfTheNotifications) {
    const struct {
        SchedEvent event;
        int argument;
        uint32_t seconds, checksum;
        const char* text;
    } cases[] = {
        {SchedEvent::DayRead, 0, 0, 0, "Прочитана запись номер 1"},
        {SchedEvent::DayRead, 365, 0, 0, "Прочитана запись номер 366"},
        {SchedEvent::DaysRead, 8, 0, 0, "Прочитаны записи номер 9...16"},
        {SchedEvent::DayRead, -1, 42, 0, "Чтение успешно завершено (42 c)"},
        {SchedEvent::DayRead, -2, 42, 0, "Ошибка чтения ..."},
        {SchedEvent::DayRead, -3, 42, 0, "Чтение прервано ..."},
        {SchedEvent::DayRead, -7, 42, 0, "Ошибка чтения ..."},
        {SchedEvent::DayWritten, 4, 0, 0, "Записана запись номер 5"},
        {SchedEvent::DaysWritten, 352, 0, 0, "Записаны записи номер 353...360"},
        {SchedEvent::DayWritten, -1, 0, 0, "Запись успешно завершена (0 c)"},
        {SchedEvent::DayWritten, -2, 3, 0, "Ошибка записи ..."},
        {SchedEvent::DayWritten, -3, 3, 0, "Запись прервана ..."},
        {SchedEvent::DayWritten, -4, 3, 0, "Ошибка записи ..."},
        {SchedEvent::ChecksumRead, -1, 0, 0x00ABCDEF, "Контрольная сумма расписания: 00ABCDEF"},
        {SchedEvent::ChecksumRead, -2, 0, 0, "Ошибка чтения ..."},
        {SchedEvent::ChecksumRead, -3, 0, 0, "Чтение прервано ..."},
        {SchedEvent::ChecksumRead, -4, 0, 0, "Версия ПО БУС не поддерживает CS ..."},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(SchedStatusText(c.event, c.argument, c.seconds, c.checksum), c.text)
            << c.argument;
    }
}

}  // namespace
}  // namespace tab_logic
