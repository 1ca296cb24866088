/*
 * Reads and writes the schedule grid's texts as CSV. Loading first checks that the path is a
 * regular file within kSchedCsvMaxBytes and reads it whole in 64 KB blocks. ParseSchedCsv then
 * cuts lines with config::CutLine and converts each one from Windows-1251 unless a UTF-8 mark
 * opens the file. ApplySchedCsvLine splits the fields with SplitFields and stores them in the row
 * named by the first field. The parse goes into a fresh table, which replaces the caller's table
 * only when the load succeeds. Saving builds one line per row with Field quoting, converts it to
 * Windows-1251 and hands the bytes to a replace-file that commits them whole.
 */
#include "tab_logic/sched_csv.h"

#include <cstring>
#include <filesystem>
#include <system_error>
#include <vector>

#include "base/cp1251.h"
#include "config/file.h"
#include "config/line_cut.h"
#include "config/replace_file.h"

namespace tab_logic {

namespace {

constexpr std::string_view kUtf8Mark = "\xEF\xBB\xBF";
constexpr size_t kReadBlock = 64 * 1024;

struct CsvField {
    std::string text;
    bool closed = false;  // a ";" followed it
};

// The fields of one line. A field that starts with a double quote runs to
// the closing quote ("" inside stands for one quote; what follows the
// closing quote up to the ";" is kept as typed).
std::vector<CsvField> SplitFields(std::string_view line) {
    std::vector<CsvField> fields;
    size_t at = 0;
    while (true) {
        CsvField field;
        // A leading quote makes the text up to the closing quote literal, with any ";" inside it
        // kept. If the line ends inside the quotes, the field takes whatever is there.
        if (at < line.size() && line[at] == '"') {
            ++at;
            while (at < line.size()) {
                if (line[at] == '"') {
                    if (at + 1 < line.size() && line[at + 1] == '"') {
                        field.text += '"';
                        at += 2;
                        continue;
                    }
                    ++at;
                    break;
                }
                field.text += line[at++];
            }
        }
        // Whatever follows, which is all of an unquoted field, runs to the next ";". For example,
        // "a;b"x;5 gives the fields a;bx and 5.
        const size_t end = line.find(';', at);
        field.text +=
            line.substr(at, end == std::string_view::npos ? std::string_view::npos : end - at);
        field.closed = end != std::string_view::npos;
        fields.push_back(std::move(field));
        // The field with no ";" after it is the last one, so a line ending in ";" ends with an
        // empty, unclosed field.
        if (!fields.back().closed) {
            return fields;
        }
        at = end + 1;
    }
}

// A blank first field, or one that starts with neither a digit nor a sign, is a heading to skip.
// Only plain digits make a day, and more than nine digits is refused before the value could
// overflow an int. So "+5", "5a" and "367" are BadDay, while "№" is Skipped.
SchedCsvLine DayOf(std::string_view first, int& row) {
    first = Trimmed(first);
    if (first.empty()) {
        return SchedCsvLine::Skipped;
    }
    const char c = first.front();
    if ((c < '0' || c > '9') && c != '-' && c != '+') {
        return SchedCsvLine::Skipped;  // a heading ("№") or a note
    }
    if (first.size() > 9 || first.find_first_not_of("0123456789") != std::string_view::npos) {
        return SchedCsvLine::BadDay;
    }
    row = 0;
    for (const char d : first) {
        row = row * 10 + (d - '0');
    }
    return row >= 1 && row <= kSchedDays ? SchedCsvLine::Taken : SchedCsvLine::BadDay;
}

}  // namespace

SchedCsvLine ApplySchedCsvLine(std::string_view line, SchedTable& table) {
    const std::vector<CsvField> fields = SplitFields(line);
    // SplitFields pushes a field before it returns, so front always exists. A line without ";" has
    // only its unclosed first field.
    if (!fields.front().closed) {
        return SchedCsvLine::Skipped;  // no ";"
    }
    int row = 0;
    const SchedCsvLine day = DayOf(fields.front().text, row);
    if (day != SchedCsvLine::Taken) {
        return day;
    }
    // Field k goes to column k. A line with fewer fields leaves the rest of the row's texts as
    // they were, and fields past the tenth are ignored.
    for (int column = 1; column <= kSchedTextColumns && column < int(fields.size()); ++column) {
        const CsvField& field = fields[size_t(column)];
        if (!field.closed) {
            // Only a DIMM field may end with the line.
            if (column % 2 == 0 && !field.text.empty()) {
                table.SetText(row, column, field.text);
            }
            break;
        }
        table.SetText(row, column, field.text);
    }
    return SchedCsvLine::Taken;
}

void ParseSchedCsv(std::string_view bytes, SchedTable& table, SchedCsvRead* read) {
    // The UTF-8 mark is looked for only at the very start and is skipped. Without it, every line
    // is taken as Windows-1251.
    const bool utf8 = bytes.substr(0, kUtf8Mark.size()) == kUtf8Mark;
    size_t at = utf8 ? kUtf8Mark.size() : 0;
    // CutLine is fed one byte at a time as a value 0..255, and kNoMoreBytes once the bytes run
    // out.
    const auto next = [&]() -> int {
        return at < bytes.size() ? static_cast<uint8_t>(bytes[at++]) : config::kNoMoreBytes;
    };
    std::string line;
    int number = 0;
    // Lines are numbered from 1 in the order CutLine gives them, so each piece of an over-long
    // line counts as a line of its own in bad_line.
    while (config::CutLine(next, line, kSchedCsvLineBytes).any) {
        ++number;
        const std::string text = utf8 ? line : base::Cp1251ToUtf8(line);
        if (ApplySchedCsvLine(text, table) == SchedCsvLine::BadDay && read != nullptr) {
            // Only the first refused line is recorded in detail; later ones only raise the count.
            // Its day text is cut again from the converted line, because ApplySchedCsvLine does
            // not return it.
            if (read->bad_lines++ == 0) {
                read->bad_line = number;
                read->bad_day = std::string(Trimmed(SplitFields(text).front().text));
            }
        }
    }
}

bool LoadSchedCsv(const std::string& path, SchedTable& table, SchedCsvLoad& load) {
    // The result is reset first so that every early return reports from a clean state. The outcome
    // starts as NotOpened, which is what a failed status query and a failed open leave behind.
    load = SchedCsvLoad{};
    // A FIFO or a device under the name would block the window or never end.
    std::error_code code;
    // std::filesystem::status follows symbolic links, so a link to a regular file passes the check
    // below.
    const std::filesystem::file_status status = std::filesystem::status(path, code);
    if (code) {
        load.error = code.value();
        return false;
    }
    if (!std::filesystem::is_regular_file(status)) {
        load.outcome = SchedCsvOutcome::NotRegular;
        return false;
    }
    config::TFile file;
    if (!file.Open(path, config::FileAccess::Read, config::FileCreation::OpenExisting,
                   config::FileShare::None, config::FileAttributes::SequentialScan)) {
        load.error = static_cast<int>(file.LastError());
        return false;
    }
    // The size is checked before any byte is read, and checked again below as the bytes grow.
    if (!file.Size(load.size)) {
        load.outcome = SchedCsvOutcome::ReadFailed;
        load.error = static_cast<int>(file.LastError());
        return false;
    }
    if (load.size > kSchedCsvMaxBytes) {
        load.outcome = SchedCsvOutcome::TooLarge;
        return false;
    }
    std::string bytes;
    std::vector<char> block(kReadBlock);
    while (true) {
        const bool ok = file.Read(block.data(), block.size());
        // A false result with no error code is not treated as a failure; the transferred count
        // decides what happens next.
        if (!ok && file.LastError() != 0) {
            load.outcome = SchedCsvOutcome::ReadFailed;
            load.error = static_cast<int>(file.LastError());
            return false;
        }
        bytes.append(block.data(), file.Transferred());
        if (bytes.size() > kSchedCsvMaxBytes) {  // it grew while being read
            load.size = bytes.size();
            load.outcome = SchedCsvOutcome::TooLarge;
            return false;
        }
        // A block that comes back less than full ends the loop. A file that is an exact multiple
        // of 64 KB therefore takes one more read, which brings nothing.
        if (file.Transferred() < block.size()) {
            break;
        }
    }
    // A fresh table means that rows the file lacks come back with empty texts and records of all
    // 0xFF bytes. The caller's table changes only here.
    SchedTable loaded;
    ParseSchedCsv(bytes, loaded, &load.read);
    table = std::move(loaded);
    load.outcome = SchedCsvOutcome::Loaded;
    return true;
}

// Loaded falls through to the report on refused day numbers; every other outcome returns its own
// text.
std::string SchedCsvLoadMessage(const std::string& path, const SchedCsvLoad& load) {
    switch (load.outcome) {
        case SchedCsvOutcome::NotOpened:
            return "Не удалось открыть файл " + path + ": " + std::strerror(load.error);
        case SchedCsvOutcome::NotRegular:
            return "Файл " + path + " не загружен: это не обычный файл.";
        case SchedCsvOutcome::TooLarge:
            return "Файл " + path + " не загружен: его размер " + std::to_string(load.size) +
                   " байт, а файл расписания может занимать не больше 1 МБ (" +
                   std::to_string(kSchedCsvMaxBytes) + " байт).";
        case SchedCsvOutcome::ReadFailed:
            return "Не удалось прочитать файл " + path + ": " + std::strerror(load.error);
        case SchedCsvOutcome::Loaded:
            break;
    }
    if (load.read.bad_lines == 0) {
        return "";
    }
    std::string text = "Файл " + path + ", строка " + std::to_string(load.read.bad_line) +
                       ": номер дня «" + load.read.bad_day +
                       "» вне диапазона 1–366, строка не загружена.";
    if (load.read.bad_lines > 1) {
        text += " Таких строк в файле: " + std::to_string(load.read.bad_lines) + ".";
    }
    return text;
}

namespace {

// Quotes only texts that hold ";" or a double quote, doubling each quote inside so that
// SplitFields reads them back. For example, a"b;c is written as "a""b;c".
std::string Field(const std::string& text) {
    if (text.find_first_of(";\"") == std::string::npos) {
        return text;
    }
    std::string quoted = "\"";
    for (const char c : text) {
        quoted += c;
        if (c == '"') {
            quoted += '"';
        }
    }
    return quoted + "\"";
}

// Every row gets all ten fields, empty ones included, each followed by ";". An example is
// "5;06:45:00;100;" followed by eight more ";".
std::string RowLine(const SchedTable& table, int row) {
    std::string line = std::to_string(row) + ";";
    for (int column = 1; column <= kSchedTextColumns; ++column) {
        line += Field(table.Text(row, column));
        line += ';';
    }
    return line;
}

}  // namespace

std::string SchedCsvBytes(const SchedTable& table) {
    std::string bytes;
    for (int row = 1; row <= kSchedDays; ++row) {
        // Each line is converted from UTF-8 on its own and ended with CR LF.
        bytes += base::Utf8ToCp1251(RowLine(table, row));
        bytes += "\r\n";
    }
    return bytes;
}

bool SaveSchedCsv(const std::string& path, const SchedTable& table, int& error) {
    config::TReplaceFile file(path);
    if (!file.IsOpen()) {
        error = static_cast<int>(file.LastError());
        return false;
    }
    const std::string bytes = SchedCsvBytes(table);
    // Both Write and Commit must succeed. A failed Write skips Commit, and the error comes from
    // whichever step failed.
    if (!file.Write(bytes.data(), bytes.size()) || !file.Commit()) {
        error = static_cast<int>(file.LastError());
        return false;
    }
    // The error is cleared on success, so a caller that reuses the variable sees no stale code.
    error = 0;
    return true;
}

}  // namespace tab_logic
