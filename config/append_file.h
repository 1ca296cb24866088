#pragma once

#include <string>

#include "config/file.h"

namespace config {

// A file opened for writing at its end, kept to this program alone while open
// (results archives). Each record reaches the storage device before
// WriteRecord returns, so a crash or power cut loses at most the record being
// written.
class TAppendFile : public TFile {
  public:
    // lock_wait_ms: how long to wait while another opener holds the file.
    explicit TAppendFile(const std::string& path, uint32_t lock_wait_ms = 0);

    // Writes the line and CR LF in one piece and syncs it. All or nothing: a
    // short or failed write (a full disk) cuts the file back to its size
    // before, so no part of the record stays to be glued to the next one.
    // Failed / LastError keep the reason of the write.
    bool WriteRecord(std::string_view line);
};

}  // namespace config
