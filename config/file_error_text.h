#pragma once

#include <string>

namespace config {

// A file operation's error code in the operator's words ("нет места на
// диске", "диск только для чтения", ...); the system's text for the rest.
std::string FileErrorText(int error);

}  // namespace config
