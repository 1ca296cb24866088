#pragma once

#include <string>
#include <string_view>

#include "tab_logic/sched_table.h"

namespace tab_logic {

// Schedule CSV files: Windows-1251, CR LF, no header, one line per grid row:
// the row number and the texts of columns 1..10, each followed by ";"
// ("5;06:45:00;0;18:30:00;100;;;;;;;").

// Longest line read at once, in bytes on disk; the rest of a longer line
// is read as a line of its own.
inline constexpr size_t kSchedCsvLineBytes = 255;

// One line (UTF-8, without its end) into the texts: the row is the number at
// its start; a row outside 1..366 or a line without ";" is skipped. The
// fields after the first ";" go to columns 1..10 in turn: a time field
// only when a ";" follows it (else the rest is ignored), a DIMM field also
// at the end of the line when it is not empty. True when the row was taken.
bool ApplySchedCsvLine(std::string_view line, SchedTable& table);

// The bytes of a whole file, line by line with the program's line rule (CR
// dropped, LF ends a line, kSchedCsvLineBytes at most).
void ParseSchedCsv(std::string_view bytes, SchedTable& table);

// Empties the records and texts, then reads the file into the texts. False
// when it cannot be opened (the table stays empty). The records are left
// for CheckSchedTable.
bool LoadSchedCsv(const std::string& path, SchedTable& table);

// The file's bytes for the texts of rows 1..366 (records not consulted).
std::string SchedCsvBytes(const SchedTable& table);

// Writes the file whole through a temporary file renamed over the old one:
// a failed save leaves the old file as it was. False with the system's
// error code when it could not be written.
bool SaveSchedCsv(const std::string& path, const SchedTable& table, int& error);

}  // namespace tab_logic
