#pragma once

#include <memory>
#include <string>
#include <vector>

namespace labels {

// How many labels of one template are printed for each device.
inline constexpr int kMinCopies = 1;
inline constexpr int kMaxCopies = 99;

// One checked template: its full path (the entry's identity), the printer
// it goes to (empty: the "Printer" setting) and the copies printed of it.
struct LABEL_REPORT {
    std::string FileName;
    std::string Printer;
    int Copies = 1;
};

// The templates printed after a passed test, in order, kept in Reports.ini
// (sections "REP0", "REP1", ... with keys "FN" and "PRN", and "Copies" only
// when it is not 1: a file without copies reads and writes as it always did,
// and a program that knows no copies still reads the others).
class LABEL_REPORT_LIST {
  public:
    void Clear() { items_.clear(); }
    int Count() const { return static_cast<int>(items_.size()); }
    // Null outside 0..Count()-1.
    LABEL_REPORT* At(int index) const;
    // The first entry with exactly this file name (case-sensitive), or -1.
    int IndexOf(const std::string& file_name) const;
    LABEL_REPORT* Find(const std::string& file_name) const { return At(IndexOf(file_name)); }
    void Delete(int index);
    void Remove(const std::string& file_name) { Delete(IndexOf(file_name)); }
    // Finds or appends the entry and sets its printer (the copies stay).
    LABEL_REPORT* Set(const std::string& file_name, const std::string& printer);

    // Reads REP0, REP1, ... up to the first missing section; entries whose
    // template file is missing are skipped (the numbering goes on). A missing
    // file is created empty. A "Copies" that is no number in 1..99 reads as 1;
    // notices (when given) receives a line for the debug list about it.
    void LoadFromFile(const std::string& path, std::vector<std::string>* notices = nullptr);
    // Rewrites the file with exactly the current entries (atomically).
    // problem (when given) receives why a failed save failed, for the operator.
    bool SaveToFile(const std::string& path, std::string* problem = nullptr) const;

  private:
    std::vector<std::unique_ptr<LABEL_REPORT>> items_;
};

// The copies a "Copies" value stands for: 1..99, else 1 (ok false).
int ParseCopies(const std::string& text, bool& ok);

// The program-wide list: loaded by the main window at start, saved at close.
extern LABEL_REPORT_LIST LabelReportList;

// data_folder + "Этикетка " + n + ".fr3" with the smallest n from 1 whose
// file does not exist.
std::string NewTemplateName(const std::string& data_folder);

}  // namespace labels
