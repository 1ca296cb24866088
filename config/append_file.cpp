#include "config/append_file.h"

namespace config {

TAppendFile::TAppendFile(const std::string& path, uint32_t lock_wait_ms) {
    SetLockWait(lock_wait_ms);
    if (Open(path, FileAccess::Write, FileCreation::OpenAlways, FileShare::None)) {
        Seek(0, SeekOrigin::End);
    }
}

bool TAppendFile::WriteRecord(std::string_view line) {
    if (!IsOpen()) {
        return false;  // LastError keeps why the open failed
    }
    uint64_t before = 0;
    if (!Size(before)) {
        return false;
    }
    if (WriteLine(line) && Sync()) {
        return true;
    }
    const uint32_t error = LastError();
    // Best effort: when even the cut fails there is nothing better to do.
    if (SetSize(before)) {
        Sync();
    }
    Record(false, static_cast<int>(error));
    return false;
}

}  // namespace config
