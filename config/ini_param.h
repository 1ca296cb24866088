#pragma once

#include <string>
#include <string_view>

namespace config {

// One key=value pair of an INI section. An empty key never matches a lookup.
class TIniParam {
  public:
    TIniParam(std::string key, std::string value);

    const std::string& Key() const { return key_; }
    const std::string& Value() const { return value_; }
    void SetValue(std::string value) { value_ = std::move(value); }

    // Case-insensitive for ASCII letters; other bytes compare exactly.
    bool KeyIs(std::string_view key) const;

  private:
    std::string key_;
    std::string value_;
};

// ASCII case-insensitive equality, as the INI store compares names.
bool NamesEqual(std::string_view a, std::string_view b);
// The name with ASCII letters folded to upper case: equal for exactly the
// names NamesEqual calls equal (the key of the stores' name indexes).
std::string FoldedName(std::string_view name);

}  // namespace config
