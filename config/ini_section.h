#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

#include "config/ini_param.h"

namespace config {

// One [section] of an INI file: its pairs in file order, duplicates kept;
// every lookup returns the first match, through an index of the folded keys
// (a section of thousands of keys reads in linear time).
class TIniSection {
  public:
    // modified: the owning store's modified flag, set by every write here
    // (may be null for a section without a store).
    explicit TIniSection(std::string name, bool* modified = nullptr);

    const std::string& Name() const { return name_; }

    TIniParam* FindParam(std::string_view key) const;
    // Appends a pair, also when the key exists.
    TIniParam* AddParam(std::string key, std::string value);
    size_t ParamCount() const { return params_.size(); }
    TIniParam* ParamAt(size_t index) const;

    std::string ReadString(std::string_view key, std::string_view def) const;
    void WriteString(std::string_view key, std::string_view value);
    int32_t ReadInteger(std::string_view key, int32_t def) const;
    void WriteInteger(std::string_view key, int32_t value);
    bool ReadBool(std::string_view key, bool def) const;
    void WriteBool(std::string_view key, bool value);

  private:
    std::string name_;
    bool* modified_;
    std::vector<std::unique_ptr<TIniParam>> params_;
    std::unordered_map<std::string, TIniParam*> first_;  // folded key -> first pair
};

}  // namespace config
