#pragma once

#include <string>

#include "config/file.h"

namespace config {

// A file opened for writing at its end, kept to this program alone while open
// (results archives). Each WriteLine reaches the storage device before it
// returns, so a crash or power cut loses at most the line being written.
class TAppendFile : public TFile {
  public:
    explicit TAppendFile(const std::string& path);

    // Writes the line in one piece and syncs it.
    bool WriteRecord(std::string_view line);
};

}  // namespace config
