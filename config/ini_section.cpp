#include "config/ini_section.h"

#include <algorithm>

#include "base/text_helpers.h"

namespace config {

TIniSection::TIniSection(std::string name, bool* modified)
    : name_(std::move(name)), modified_(modified) {}

TIniParam* TIniSection::FindParam(std::string_view key) const {
    if (key.empty()) {
        return nullptr;  // an empty key never matches
    }
    const auto it = first_.find(FoldedName(key));
    return it != first_.end() ? it->second : nullptr;
}

TIniParam* TIniSection::AddParam(std::string key, std::string value) {
    params_.push_back(std::make_unique<TIniParam>(std::move(key), std::move(value)));
    TIniParam* added = params_.back().get();
    if (!added->Key().empty()) {
        first_.try_emplace(FoldedName(added->Key()), added);  // a duplicate keeps the first
    }
    return added;
}

TIniParam* TIniSection::ParamAt(size_t index) const {
    return index < params_.size() ? params_[index].get() : nullptr;
}

std::string TIniSection::ReadString(std::string_view key, std::string_view def) const {
    const TIniParam* p = FindParam(key);
    return p != nullptr ? p->Value() : std::string(def);
}

void TIniSection::WriteString(std::string_view key, std::string_view value) {
    if (modified_ != nullptr) {
        *modified_ = true;
    }
    // A line break cannot be stored in a line-based file: it would cut the
    // value and smuggle the rest in as further lines.
    std::string clean(value);
    std::replace(clean.begin(), clean.end(), '\r', ' ');
    std::replace(clean.begin(), clean.end(), '\n', ' ');
    if (TIniParam* p = FindParam(key)) {
        p->SetValue(std::move(clean));
    } else {
        AddParam(std::string(key), std::move(clean));
    }
}

int32_t TIniSection::ReadInteger(std::string_view key, int32_t def) const {
    const TIniParam* p = FindParam(key);
    // A key with an empty value converts like any other text: to 0.
    return p != nullptr ? base::TextToInt(p->Value()) : def;
}

void TIniSection::WriteInteger(std::string_view key, int32_t value) {
    WriteString(key, std::to_string(value));
}

bool TIniSection::ReadBool(std::string_view key, bool def) const {
    const TIniParam* p = FindParam(key);
    return p != nullptr ? base::TextToInt(p->Value()) != 0 : def;
}

void TIniSection::WriteBool(std::string_view key, bool value) {
    WriteString(key, value ? "1" : "0");
}

}  // namespace config
