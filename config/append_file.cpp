#include "config/append_file.h"

namespace config {

TAppendFile::TAppendFile(const std::string& path) {
    if (Open(path, FileAccess::Write, FileCreation::OpenAlways, FileShare::None)) {
        Seek(0, SeekOrigin::End);
    }
}

bool TAppendFile::WriteRecord(std::string_view line) {
    return WriteLine(line) && Sync();
}

}  // namespace config
