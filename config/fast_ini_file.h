#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "config/form_geometry.h"
#include "config/ini_section.h"

namespace config {

// The program's INI store. Reads the whole file once, keeps sections and
// pairs in file order (duplicates too), answers from memory and rewrites the
// file whole on Save. Names compare ASCII case-insensitively; an empty
// section name means "NONAMED". The file is Windows-1251 with CR LF; memory
// holds UTF-8.
class TFastIniFile {
  public:
    static constexpr size_t kMaxLine = 1024;

    explicit TFastIniFile(std::string path, bool no_load = false);
    // Saves first when modified.
    ~TFastIniFile();

    TFastIniFile(const TFastIniFile&) = delete;
    TFastIniFile& operator=(const TFastIniFile&) = delete;

    void Load();
    // Replaces the file atomically; on failure the old file and the memory
    // stay as they were.
    bool Save();

    // Appends the sections and pairs found in Windows-1251 file bytes.
    void Parse(std::string_view bytes);
    // The file bytes that Save writes.
    std::string Serialize() const;

    const std::string& Path() const { return path_; }
    bool Modified() const { return modified_; }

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

    std::string path_;
    bool modified_ = false;
    std::vector<std::unique_ptr<TIniSection>> sections_;
};

}  // namespace config
