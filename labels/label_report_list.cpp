#include "labels/label_report_list.h"

#include <errno.h>
#include <sys/stat.h>

#include <unordered_map>

#include "config/fast_ini_file.h"
#include "config/ini_section.h"

namespace labels {

LABEL_REPORT_LIST LabelReportList;

namespace {

// A regular file itself: a symbolic link is not followed (it may lead out of
// the data folder), so an entry naming one is dropped like a missing file.
bool FileExists(const std::string& path) {
    struct stat st {};
    return !path.empty() && ::lstat(path.c_str(), &st) == 0 && S_ISREG(st.st_mode);
}

// Anything at all under that name: a FIFO or a link there is no free name.
bool NameTaken(const std::string& path) {
    struct stat st {};
    return ::lstat(path.c_str(), &st) == 0 || errno != ENOENT;
}

std::string Section(int index) {
    return "REP" + std::to_string(index);
}

}  // namespace

LABEL_REPORT* LABEL_REPORT_LIST::At(int index) const {
    if (index < 0 || index >= Count()) {
        return nullptr;
    }
    return items_[static_cast<size_t>(index)].get();
}

int LABEL_REPORT_LIST::IndexOf(const std::string& file_name) const {
    for (int i = 0; i < Count(); ++i) {
        if (items_[static_cast<size_t>(i)]->FileName == file_name) {
            return i;
        }
    }
    return -1;
}

void LABEL_REPORT_LIST::Delete(int index) {
    if (At(index) != nullptr) {
        items_.erase(items_.begin() + index);
    }
}

LABEL_REPORT* LABEL_REPORT_LIST::Set(const std::string& file_name, const std::string& printer) {
    LABEL_REPORT* entry = Find(file_name);
    if (entry == nullptr) {
        items_.push_back(std::make_unique<LABEL_REPORT>(LABEL_REPORT{file_name, {}, 1}));
        entry = items_.back().get();
    }
    entry->Printer = printer;
    return entry;
}

int ParseCopies(const std::string& text, bool& ok) {
    // Digits only, at most two of them: no sign, no spaces, no overflow.
    ok = !text.empty() && text.size() <= 2 &&
         text.find_first_not_of("0123456789") == std::string::npos;
    const int copies = ok ? std::stoi(text) : 0;
    ok = ok && copies >= kMinCopies && copies <= kMaxCopies;
    return ok ? copies : 1;
}

void LABEL_REPORT_LIST::LoadFromFile(const std::string& path, std::vector<std::string>* notices) {
    struct stat st {};
    if (::stat(path.c_str(), &st) != 0) {
        config::TFastIniFile created(path, true);
        created.Save();  // a missing file is created empty
    }
    config::TFastIniFile ini(path);
    Clear();
    // As Set, with the entries indexed by name (a long list loads in linear time).
    std::unordered_map<std::string, LABEL_REPORT*> loaded;
    for (int n = 0; ini.SectionExists(Section(n)); ++n) {
        const std::string fn = ini.ReadString(Section(n), "FN", "");
        const std::string prn = ini.ReadString(Section(n), "PRN", "");
        // Absent: one copy, as every file written before copies existed.
        const config::TIniParam* copies_key = ini.FindSection(Section(n))->FindParam("Copies");
        bool copies_ok = true;
        const int copies = copies_key != nullptr ? ParseCopies(copies_key->Value(), copies_ok) : 1;
        if (!copies_ok && notices != nullptr) {
            notices->push_back(path + ": [" + Section(n) + "] Copies=" + copies_key->Value() +
                               " — не число от 1 до 99, печатается 1 копия");
        }
        if (FileExists(fn)) {
            LABEL_REPORT*& entry = loaded[fn];
            if (entry == nullptr) {
                items_.push_back(std::make_unique<LABEL_REPORT>(LABEL_REPORT{fn, {}, 1}));
                entry = items_.back().get();
            }
            entry->Printer = prn;
            entry->Copies = copies;
        }
    }
    // Read only: the store is never modified, so nothing is written back.
}

bool LABEL_REPORT_LIST::SaveToFile(const std::string& path, std::string* problem) const {
    config::TFastIniFile ini(path, true);
    for (int i = 0; i < Count(); ++i) {
        ini.WriteString(Section(i), "FN", items_[static_cast<size_t>(i)]->FileName);
        ini.WriteString(Section(i), "PRN", items_[static_cast<size_t>(i)]->Printer);
        if (items_[static_cast<size_t>(i)]->Copies != 1) {
            ini.WriteInteger(Section(i), "Copies", items_[static_cast<size_t>(i)]->Copies);
        }
    }
    const bool saved = ini.Save();
    if (problem != nullptr) {
        *problem = ini.SaveProblem();
    }
    return saved;
}

std::string NewTemplateName(const std::string& data_folder) {
    for (int n = 1;; ++n) {
        std::string path = data_folder + "Этикетка " + std::to_string(n) + ".fr3";
        if (!NameTaken(path)) {
            return path;
        }
    }
}

}  // namespace labels
