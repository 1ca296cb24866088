#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <unordered_map>
#include <utility>
#include <vector>

#include "config/form_geometry.h"
#include "config/ini_section.h"

namespace config {

// The program's INI store. Reads the whole file once, keeps sections and
// pairs in file order (duplicates too), answers from memory and rewrites the
// file whole on Save. Sections are found through an index of their folded
// names, so a file of tens of thousands of sections loads and reads in
// linear time. Names compare ASCII case-insensitively; an empty
// section name means "NONAMED". The file is Windows-1251 with CR LF; memory
// holds UTF-8.
class TFastIniFile {
  public:
    // Longer lines are cut; their rest reads as the next line.
    static constexpr size_t kMaxLine = 64 * 1024;

    explicit TFastIniFile(std::string path, bool no_load = false);
    // Saves first when modified.
    ~TFastIniFile();

    TFastIniFile(const TFastIniFile&) = delete;
    TFastIniFile& operator=(const TFastIniFile&) = delete;

    // Reads the file (Windows-1251; a file that starts with the UTF-8
    // byte-order mark is read as UTF-8). Notes what it could not read.
    void Load();
    // Replaces the file atomically; on failure the old file and the memory
    // stay as they were. After a Load that could not read everything, the
    // old file is first kept as <file>.bak (no rewrite when that fails).
    bool Save();
    // Why the last Save failed, for the operator ("Файл <path> не сохранён:
    // <reason>"); empty after a Save that succeeded.
    const std::string& SaveProblem() const { return save_problem_; }

    struct ParseReport {
        int dropped = 0;  // non-blank lines that are neither a header nor a pair
        int limited = 0;  // lines cut at kMaxLine
    };
    // Appends the sections and pairs found in Windows-1251 file bytes.
    ParseReport Parse(std::string_view bytes);
    // The file bytes that Save writes.
    std::string Serialize() const;

    const std::string& Path() const { return path_; }
    bool Modified() const { return modified_; }
    // What the last Load could not read ("" when everything), in words.
    const std::string& LoadLosses() const { return load_losses_; }
    // Messages for the debug list (a kept backup, a refused rewrite); taken once.
    std::vector<std::string> TakeNotices() { return std::exchange(notices_, {}); }

    size_t SectionCount() const { return sections_.size(); }
    TIniSection* SectionAt(size_t index) const;
    TIniSection* FindSection(std::string_view name) const;
    TIniSection* AddSection(std::string_view name);
    bool SectionExists(std::string_view name) const { return FindSection(name) != nullptr; }
    void EraseSection(std::string_view name);

    std::string ReadString(std::string_view section, std::string_view key,
                           std::string_view def) const;
    void WriteString(std::string_view section, std::string_view key, std::string_view value);
    int32_t ReadInteger(std::string_view section, std::string_view key, int32_t def) const;
    void WriteInteger(std::string_view section, std::string_view key, int32_t value);
    bool ReadBool(std::string_view section, std::string_view key, bool def) const;
    void WriteBool(std::string_view section, std::string_view key, bool value);

    // Window placement: keys "Left", "Top", "Width", "Height". Reading needs a
    // "Left" key; the other keys default to the current values.
    void ReadFormPos(std::string_view section, FormGeometry& form) const;
    void WriteFormPos(std::string_view section, const FormGeometry& form);
    void ReadFormPos(FormGeometry& form) const { ReadFormPos(form.name, form); }
    void WriteFormPos(const FormGeometry& form) { WriteFormPos(form.name, form); }

    // Column widths: keys "<grid name>_col1", "<grid name>_col2", ...
    void ReadGridColWidths(std::string_view section, GridColumns& grid) const;
    void WriteGridColWidths(std::string_view section, const GridColumns& grid);

  private:
    TIniSection* FindOrAddSection(std::string_view name);
    TIniSection* Append(std::string name);

    std::string path_;
    bool modified_ = false;
    std::string load_losses_;
    std::string save_problem_;
    std::vector<std::string> notices_;
    std::vector<std::unique_ptr<TIniSection>> sections_;
    std::unordered_map<std::string, TIniSection*> first_;  // folded name -> first section
};

}  // namespace config
