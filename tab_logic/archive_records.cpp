/*
 * Turns the bytes of a semicolon-separated Windows-1251 archive into UTF-8 header and record
 * fields, and finds the S/N and result columns by title, with position fallbacks. Parse fixes
 * every record to the header's width and reverses the records. ColumnOrder and Filter then work
 * only from header_, records_ and the two column indices that Parse sets.
 */
#include "tab_logic/archive_records.h"

#include <algorithm>

#include "base/cp1251.h"

namespace tab_logic {

namespace {

// The archive writes these titles; older files may lack them, so the
// positions of the record line (S/N 4th, result last) are the fallback.
constexpr std::string_view kSnTitle = "S/N";
constexpr std::string_view kResultTitle = "Результат";
constexpr size_t kSnPosition = 3;

std::vector<std::string> SplitFields(std::string_view line) {
    std::vector<std::string> fields;
    size_t start = 0;
    while (start < line.size()) {
        // A line without a closing ';' still yields its last field, and "a;;b" gives a, an empty
        // field, b.
        const size_t end = std::min(line.find(';', start), line.size());
        fields.push_back(base::Cp1251ToUtf8(line.substr(start, end - start)));
        start = end + 1;  // a ";" at the end of the line ends a field, it starts none
    }
    return fields;
}

std::string_view Trim(std::string_view text) {
    const size_t first = text.find_first_not_of(" \t");
    if (first == std::string_view::npos) {
        return {};
    }
    return text.substr(first, text.find_last_not_of(" \t") - first + 1);
}

// Windows-1251 with letters in lower case: one byte a letter, so Cyrillic
// folds by a range shift.
std::string Fold(std::string_view utf8) {
    std::string bytes = base::Utf8ToCp1251(utf8);
    for (char& ch : bytes) {
        const auto c = static_cast<unsigned char>(ch);
        // Only ASCII capitals, the Cyrillic capital block and Ё change; digits and all other bytes
        // stay as they are.
        if ((c >= 'A' && c <= 'Z') || (c >= 0xC0 && c <= 0xDF)) {
            ch = static_cast<char>(c + 0x20);
        } else if (c == 0xA8) {  // Ё
            ch = static_cast<char>(0xB8);
        }
    }
    return bytes;
}

}  // namespace

ArchiveRecords ArchiveRecords::Parse(std::string_view bytes) {
    ArchiveRecords archive;
    bool header = true;
    size_t start = 0;
    while (start < bytes.size()) {
        size_t end = bytes.find('\n', start);
        if (end == std::string_view::npos) {
            end = bytes.size();
        }
        std::string_view line = bytes.substr(start, end - start);
        start = end + 1;
        if (!line.empty() && line.back() == '\r') {
            line.remove_suffix(1);
        }
        // Lines of only spaces and tabs are skipped before the header is taken, so the header is
        // the first line with text.
        if (Trim(line).empty()) {
            continue;
        }
        std::vector<std::string> fields = SplitFields(line);
        if (header) {
            archive.header_ = std::move(fields);
            header = false;
            continue;
        }
        const size_t columns = archive.header_.size();
        // With 3 titles, "x;y;z;w" becomes x, y, "z;w"; resize then pads a short record with empty
        // fields.
        while (fields.size() > columns && columns > 0) {
            fields[columns - 1] += ";" + fields[columns];
            fields.erase(fields.begin() + static_cast<std::ptrdiff_t>(columns));
        }
        fields.resize(columns);
        archive.records_.push_back(std::move(fields));
    }
    std::reverse(archive.records_.begin(), archive.records_.end());

    const auto& titles = archive.header_;
    const auto sn = std::find(titles.begin(), titles.end(), kSnTitle);
    // With fewer than 4 titles and no S/N title, sn_column_ equals the title count, past every
    // record, so a non-empty S/N filter then matches nothing.
    archive.sn_column_ = sn != titles.end() ? static_cast<size_t>(sn - titles.begin())
                                            : std::min(kSnPosition, titles.size());
    const auto result = std::find(titles.begin(), titles.end(), kResultTitle);
    archive.result_column_ = result != titles.end() ? static_cast<size_t>(result - titles.begin())
                                                    : (titles.empty() ? 0 : titles.size() - 1);
    return archive;
}

std::vector<size_t> ArchiveRecords::ColumnOrder() const {
    std::vector<size_t> order;
    for (size_t c = 0; c < header_.size(); ++c) {
        // Example: 6 titles, S/N at 1 and result at 5 give 0, 1, 5, 2, 3, 4.
        if (c != result_column_) {
            order.push_back(c);
        }
        if (c == sn_column_ && c != result_column_) {
            order.push_back(result_column_);
        }
    }
    // When the S/N column is the result column or lies past the titles, the result was never
    // inserted, so it goes last.
    if (order.size() < header_.size()) {
        order.push_back(result_column_);  // no S/N column before it
    }
    return order;
}

std::vector<size_t> ArchiveRecords::Filter(std::string_view sn, std::string_view result) const {
    // The S/N is matched as a plain substring; only the result text goes through Fold, on both
    // sides.
    const std::string sn_key(Trim(sn));
    const std::string result_key = Fold(Trim(result));
    std::vector<size_t> rows;
    for (size_t k = 0; k < records_.size(); ++k) {
        const auto& r = records_[k];
        const bool sn_ok = sn_key.empty() || (sn_column_ < r.size() &&
                                              r[sn_column_].find(sn_key) != std::string::npos);
        const bool result_ok =
            result_key.empty() || (result_column_ < r.size() &&
                                   Fold(r[result_column_]).find(result_key) != std::string::npos);
        if (sn_ok && result_ok) {
            rows.push_back(k);
        }
    }
    return rows;
}

}  // namespace tab_logic
