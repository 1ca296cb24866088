#pragma once

#include <cstdint>
#include <string>
#include <string_view>

#include "tab_logic/sched_table.h"

namespace tab_logic {

// Schedule CSV files: Windows-1251, CR LF, no header, one line per grid row:
// the row number and the texts of columns 1..10, each followed by ";"
// ("5;06:45:00;0;18:30:00;100;;;;;;;"). Read as well: a file that starts
// with the UTF-8 byte-order mark is UTF-8, and a field in double quotes (a
// spreadsheet's: "..." with "" for a quote inside) is its unquoted text.

// Longest line read at once, in bytes on disk; the rest of a longer line
// is read as a line of its own.
inline constexpr size_t kSchedCsvLineBytes = 255;
// Largest file loaded: a whole year is about 30 KB; anything far larger is
// not a schedule and is refused before it is read.
inline constexpr uint64_t kSchedCsvMaxBytes = 1024 * 1024;

enum class SchedCsvLine {
    Taken,    // its texts went to the row
    Skipped,  // blank, without ";", or a heading (first field not a number)
    BadDay,   // its first field is a number outside 1..366, or not a whole number
};

// One line (UTF-8, without its end) into the texts: the row is the number in
// its first field. The fields after it go to columns 1..10 in turn: a time
// field only when a ";" follows it (else the rest is ignored), a DIMM field
// also at the end of the line when it is not empty.
SchedCsvLine ApplySchedCsvLine(std::string_view line, SchedTable& table);

// What reading a file's bytes found besides the rows taken.
struct SchedCsvRead {
    int bad_line = 0;     // first line (from 1) whose day number was refused
    std::string bad_day;  // its first field
    int bad_lines = 0;    // how many were refused
};

// The bytes of a whole file, line by line with the program's line rule (CR
// dropped, LF ends a line, kSchedCsvLineBytes at most).
void ParseSchedCsv(std::string_view bytes, SchedTable& table, SchedCsvRead* read = nullptr);

enum class SchedCsvOutcome { Loaded, NotOpened, NotRegular, TooLarge, ReadFailed };

struct SchedCsvLoad {
    SchedCsvOutcome outcome = SchedCsvOutcome::NotOpened;
    int error = 0;      // the system's code (NotOpened, ReadFailed)
    uint64_t size = 0;  // the file's size in bytes
    SchedCsvRead read;
};

// Reads the file into a table with empty records and texts. Only a regular
// file of at most kSchedCsvMaxBytes is read, in blocks; on any refusal the
// table is left as it was. True when loaded. The records are left for
// CheckSchedTable.
bool LoadSchedCsv(const std::string& path, SchedTable& table, SchedCsvLoad& load);

// The operator's text for a load that was refused, or that refused lines
// ("" when there is nothing to say).
std::string SchedCsvLoadMessage(const std::string& path, const SchedCsvLoad& load);

// The file's bytes for the texts of rows 1..366 (records not consulted). A
// text holding ";" or a double quote is written in double quotes, so it
// reads back as it was.
std::string SchedCsvBytes(const SchedTable& table);

// Writes the file whole through a temporary file renamed over the old one:
// a failed save leaves the old file as it was. False with the system's
// error code when it could not be written.
bool SaveSchedCsv(const std::string& path, const SchedTable& table, int& error);

}  // namespace tab_logic
