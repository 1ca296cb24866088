/*
 * Gives the INI store its ASCII-only case folding: equality of folded bytes, a folded copy used as
 * index key, and the key match of one pair.
 */
#include "config/ini_param.h"

namespace config {
namespace {

// Only a..z change; bytes from 0x80, such as Cyrillic letters, compare exactly.
char Fold(char c) {
    return (c >= 'a' && c <= 'z') ? static_cast<char>(c - 'a' + 'A') : c;
}

}  // namespace

bool NamesEqual(std::string_view a, std::string_view b) {
    // Folding keeps one byte per byte, so names of different lengths are never equal.
    if (a.size() != b.size()) {
        return false;
    }
    for (size_t i = 0; i < a.size(); ++i) {
        if (Fold(a[i]) != Fold(b[i])) {
            return false;
        }
    }
    return true;
}

std::string FoldedName(std::string_view name) {
    std::string folded(name);
    for (char& c : folded) {
        c = Fold(c);
    }
    return folded;
}

TIniParam::TIniParam(std::string key, std::string value)
    : key_(std::move(key)), value_(std::move(value)) {}

bool TIniParam::KeyIs(std::string_view key) const {
    // The empty check keeps an empty key from matching an empty lookup.
    return !key_.empty() && NamesEqual(key_, key);
}

}  // namespace config
