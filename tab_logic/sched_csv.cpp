#include "tab_logic/sched_csv.h"

#include "base/cp1251.h"
#include "base/text_helpers.h"
#include "config/file.h"
#include "config/line_cut.h"
#include "config/replace_file.h"

namespace tab_logic {

bool ApplySchedCsvLine(std::string_view line, SchedTable& table) {
    const int row = base::TextToInt(line);
    const size_t first = line.find(';');
    if (row < 1 || row > kSchedDays || first == std::string_view::npos) {
        return false;
    }
    size_t at = first + 1;
    for (int column = 1; column <= kSchedTextColumns; ++column) {
        const size_t end = line.find(';', at);
        if (end == std::string_view::npos) {
            // Only a DIMM field may end with the line.
            if (column % 2 == 0 && at < line.size()) {
                table.SetText(row, column, std::string(line.substr(at)));
            }
            break;
        }
        table.SetText(row, column, std::string(line.substr(at, end - at)));
        at = end + 1;
    }
    return true;
}

void ParseSchedCsv(std::string_view bytes, SchedTable& table) {
    size_t at = 0;
    const auto next = [&]() -> int {
        return at < bytes.size() ? static_cast<uint8_t>(bytes[at++]) : config::kNoMoreBytes;
    };
    std::string line;
    while (config::CutLine(next, line, kSchedCsvLineBytes).any) {
        ApplySchedCsvLine(base::Cp1251ToUtf8(line), table);
    }
}

bool LoadSchedCsv(const std::string& path, SchedTable& table) {
    table.ClearRecords();
    table.ClearTexts();
    config::TFile file;
    if (!file.Open(path, config::FileAccess::Read, config::FileCreation::OpenExisting,
                   config::FileShare::None, config::FileAttributes::SequentialScan)) {
        return false;
    }
    std::string line;
    while (file.ReadLine(line, kSchedCsvLineBytes + 1)) {
        ApplySchedCsvLine(line, table);
    }
    return true;
}

namespace {

std::string RowLine(const SchedTable& table, int row) {
    std::string line = std::to_string(row) + ";";
    for (int column = 1; column <= kSchedTextColumns; ++column) {
        line += table.Text(row, column);
        line += ';';
    }
    return line;
}

}  // namespace

std::string SchedCsvBytes(const SchedTable& table) {
    std::string bytes;
    for (int row = 1; row <= kSchedDays; ++row) {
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
    if (!file.Write(bytes.data(), bytes.size()) || !file.Commit()) {
        error = static_cast<int>(file.LastError());
        return false;
    }
    error = 0;
    return true;
}

}  // namespace tab_logic
