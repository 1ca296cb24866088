#pragma once

#include <string>
#include <string_view>

namespace labels {

// Why a name cannot be a label template's name (the file is data folder +
// name + ".fr3", and Reports.ini keeps that path in Windows-1251).
enum class TemplateNameFault {
    None,
    Empty,
    Slash,      // would leave the data folder
    DotDot,     // would leave the data folder
    Control,    // control characters (tab, line feed, ...) or invalid UTF-8
    NotCp1251,  // Reports.ini could not hold it: the entry would be lost
    TooLong,    // more than the file system takes for one name
};

// Checks a name as the operator typed it (already trimmed). bad gets the
// offending character (UTF-8) for NotCp1251 and Control.
TemplateNameFault CheckTemplateName(std::string_view name, std::string* bad = nullptr);

// The operator's message for a refused name (Russian); "" for None.
std::string TemplateNameFaultText(TemplateNameFault fault, std::string_view bad);

// True when path is a template directly in the data folder under a name the
// rule accepts: folder (ending in "/") + name + ".fr3".
bool IsDataFolderTemplatePath(const std::string& path, const std::string& folder);

}  // namespace labels
