/*
 * Checks PRINT_LOG. PrintLogLine turns one print job into one line of semicolon-separated fields.
 * PRINT_LOG::Write stores such lines with CRLF and moves the file aside when SERIAL_LOG's shared
 * size limit would be passed.
 */
#include "config/print_log.h"

#include <gtest/gtest.h>

#include <fstream>
#include <iterator>

#include "config/serial_log.h"
#include "temp_dir.h"

namespace config {
namespace {

// Builds a fixed entry so expected lines can be compared exactly, and only the state and reason
// vary. The milliseconds set here never appear in the expected lines.
PRINT_LOG_ENTRY Entry(const char* state, const char* reason) {
    PRINT_LOG_ENTRY e;
    e.time = {2026, 3, 5, 7, 4, 9, 250};
    e.serial = "00001234";
    e.template_name = "Корпус";
    e.printer = "Label";
    e.job_id = 17;
    e.state = state;
    e.reason = reason;
    return e;
}

// The reason becomes an extra field only when it is non-empty, so an empty reason leaves the line
// ending at the state.
TEST(PrintLogTest, OneLineOfFieldsPerJob) {
    EXPECT_EQ(PrintLogLine(Entry("completed", "")),
              "05.03.2026 07:04:09;00001234;Корпус;Label;17;completed");
    EXPECT_EQ(PrintLogLine(Entry("printer-error", "нет бумаги")),
              "05.03.2026 07:04:09;00001234;Корпус;Label;17;printer-error;нет бумаги");
    // A separator or line break in a name would shift or split the fields.
    PRINT_LOG_ENTRY odd = Entry("timeout", "задание не выполнено за 30 с");
    // Each of ';', CR and LF becomes one space, so the six characters of "a;b\r\nc" stay six, as
    // "a b  c".
    odd.template_name = "a;b\r\nc";
    // A job id of zero is still written as 0, not left out.
    odd.job_id = 0;
    EXPECT_EQ(PrintLogLine(odd),
              "05.03.2026 07:04:09;00001234;a b  c;Label;0;timeout;задание не выполнено за 30 с");
}

TEST(PrintLogTest, WindowsCyrillicLinesWithCrLfRotatedAtTheLimit) {
    testing_support::TempDir dir;
    const std::string path = dir.File("print.log");
    // The limit is static and shared by every log, so it is saved here and put back after the
    // writes.
    const uint64_t old_limit = SERIAL_LOG::SizeLimit();
    SERIAL_LOG::SetSizeLimit(100);  // one line of about 60 bytes fits, two do not
    {
        // The inner scope destroys the log before the files are read back.
        PRINT_LOG log(path);
        log.Write(Entry("completed", ""));
        log.Write(Entry("held", "задание задержано"));
    }
    SERIAL_LOG::SetSizeLimit(old_limit);
    const auto read = [](const std::string& p) {
        std::ifstream in(p, std::ios::binary);
        return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
    };
    // "Корпус" in Windows-1251, no time stamp of the protocol logs before it.
    EXPECT_EQ(read(path + ".1"),
              "05.03.2026 07:04:09;00001234;\xCA\xEE\xF0\xEF\xF3\xF1;Label;17;completed\r\n");
    EXPECT_EQ(read(path),
              "05.03.2026 07:04:09;00001234;\xCA\xEE\xF0\xEF\xF3\xF1;Label;17;held;"
              "\xE7\xE0\xE4\xE0\xED\xE8\xE5 \xE7\xE0\xE4\xE5\xF0\xE6\xE0\xED\xEE\r\n");
}

}  // namespace
}  // namespace config
