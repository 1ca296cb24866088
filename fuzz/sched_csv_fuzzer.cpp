// Feeds arbitrary bytes to the schedule CSV loader. No cell may hold a line
// end; the table check runs on whatever was loaded; and what Save would
// write (quoting what needs it) loads back to the same cells whenever its
// lines fit the loader's line limit and the input was Windows-1251 (a UTF-8
// file may hold letters that Windows-1251 cannot).
#include <cstdint>
#include <cstdlib>
#include <string>
#include <string_view>

#include "base/cp1251.h"
#include "tab_logic/sched_csv.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    using namespace tab_logic;
    const std::string_view bytes(reinterpret_cast<const char*>(data), size);
    SchedTable first;
    SchedCsvRead read;
    ParseSchedCsv(bytes, first, &read);
    if (read.bad_lines > 0 && (read.bad_line < 1 || read.bad_day.empty())) {
        std::abort();
    }
    for (int row = 1; row <= kSchedDays; ++row) {
        for (int c = 1; c <= kSchedTextColumns; ++c) {
            if (first.Text(row, c).find_first_of("\r\n") != std::string::npos) {
                std::abort();
            }
        }
    }
    const std::string saved = SchedCsvBytes(first);
    SchedTable second;
    ParseSchedCsv(saved, second);
    size_t start = 0;
    bool fits = bytes.substr(0, 3) != "\xEF\xBB\xBF";
    for (size_t end = saved.find("\r\n"); end != std::string::npos;
         start = end + 2, end = saved.find("\r\n", start)) {
        fits = fits && end - start <= kSchedCsvLineBytes;
    }
    for (int row = 1; fits && row <= kSchedDays; ++row) {
        for (int c = 1; c <= kSchedTextColumns; ++c) {
            if (second.Text(row, c) != first.Text(row, c)) {
                std::abort();
            }
        }
    }
    SchedRowFault fault;
    const int invalid = first.CheckSchedTable(&fault);
    if (invalid < 0 || invalid > kSchedDays ||
        (invalid != 0 && (fault.row != invalid || fault.column < 1 || fault.column > 10 ||
                          fault.fault == SchedFault::None)) ||
        (invalid != 0 && SchedFaultMessage(first, fault).empty())) {
        std::abort();
    }
    first.ShowAllSched();
    return 0;
}
