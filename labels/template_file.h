#pragma once

#include <cstddef>
#include <string>
#include <string_view>

namespace labels {

// A template file is read whole; a label with its pictures stays far below.
inline constexpr size_t kMaxTemplateBytes = 32u * 1024 * 1024;

// What stands at a template's path, as far as reading or replacing it goes.
enum class TemplateFileFault {
    None,        // a regular file (or, for writing, nothing yet)
    Missing,     // nothing there (reading only)
    Symlink,     // never followed: it may lead out of the data folder
    NotRegular,  // a FIFO, device, socket or folder: reading would block or mean nothing
    TooLarge,
    Io,  // the system's error code is given beside
};

// Reads a regular file: a symbolic link is not followed and a FIFO or device
// is refused without waiting for a writer.
TemplateFileFault ReadTemplateFile(const std::string& path, std::string& bytes, int& error);

// Replaces the file whole (temporary file in the same folder renamed over
// it); refused when a symbolic link or anything but a regular file stands
// there. A new file gets the station files' mode (owner and group).
TemplateFileFault WriteTemplateFile(const std::string& path, std::string_view bytes, int& error);

// What is at path without following a link: None for a regular file.
TemplateFileFault InspectTemplateFile(const std::string& path, int& error);

// The operator's message for a fault, naming the path (Russian); "" for None.
std::string TemplateFileFaultText(TemplateFileFault fault, const std::string& path, int error);

}  // namespace labels
