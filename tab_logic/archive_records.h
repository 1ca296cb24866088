#pragma once

#include <cstddef>
#include <string>
#include <string_view>
#include <vector>

namespace tab_logic {

// A results archive (Ok.csv or Error.csv) as the archive viewer shows it:
// the file's first line as column titles, the records newest first (the
// last line of the file is the newest), every text in UTF-8.
class ArchiveRecords {
  public:
    // Reads the file's bytes: Windows-1251, CR LF line ends (a bare LF is
    // taken too), ";" after every field, the header first. Blank lines are
    // skipped. A record with more fields than the header keeps the extra
    // ones, ";"-joined, in its last column (a result text that holds ";");
    // a shorter one is padded with empty fields.
    static ArchiveRecords Parse(std::string_view bytes);

    const std::vector<std::string>& Header() const { return header_; }
    size_t Count() const { return records_.size(); }
    // Record k, 0 the newest; as many fields as the header has.
    const std::vector<std::string>& Record(size_t k) const { return records_[k]; }

    // The order the viewer shows the columns in (file columns): the result
    // right after the S/N, so a narrow window still shows both.
    std::vector<size_t> ColumnOrder() const;

    // The records (indices, newest first) whose S/N contains sn and whose
    // result contains result, letters in either case; spaces around a
    // filter are ignored and an empty filter takes every record.
    std::vector<size_t> Filter(std::string_view sn, std::string_view result) const;

  private:
    std::vector<std::string> header_;
    std::vector<std::vector<std::string>> records_;
    size_t sn_column_ = 0;
    size_t result_column_ = 0;
};

}  // namespace tab_logic
