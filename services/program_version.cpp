/*
 * Embeds this build's version in the executable as a marked text and reads it back, either from
 * the running program or from any file on disk, as four numbers. The two readers share
 * ParseVersion, which wants four decimal parts separated by dots and ending in a semicolon.
 * Versions can also be formatted and compared.
 */
#include "services/program_version.h"

#include <cstdlib>
#include <cstring>
#include <fstream>
#include <iterator>

#include "services/version_stamp.h"

namespace services {
namespace {

constexpr char kPrefix[] = "KALVET-FILE-VERSION:";

// The stamp in the executable's read-only data, found again by GetFileVersion.
[[gnu::used]] const char kStamp[] = "KALVET-FILE-VERSION:" KALVET_VERSION_TEXT ";";

bool ParseVersion(const char* text, ProgramVersion& v) {
    for (int k = 0; k < 4; ++k) {
        char* end = nullptr;
        const long n = std::strtol(text, &end, 10);
        if (end == text || n < 0 || n > 65535 || *end != (k < 3 ? '.' : ';')) {
            return false;
        }
        v[static_cast<size_t>(k)] = static_cast<uint16_t>(n);
        text = end + 1;
    }
    return true;
}

}  // namespace

std::string VersionText(const ProgramVersion& v) {
    return std::to_string(v[0]) + "." + std::to_string(v[1]) + "." + std::to_string(v[2]) + "." +
           std::to_string(v[3]);
}

bool Newer(const ProgramVersion& a, const ProgramVersion& b) {
    // std::array compares element by element from the first, so the major number decides first.
    return a > b;
}

ProgramVersion BuiltVersion() {
    ProgramVersion v{};
    // sizeof counts the prefix's terminating zero, hence the -1. If the stamp does not parse, the
    // parts already read are kept and the rest stay zero.
    ParseVersion(kStamp + sizeof kPrefix - 1, v);
    return v;
}

bool GetFileVersion(const std::string& path, ProgramVersion& version) {
    std::ifstream in(path, std::ios::binary);
    if (!in) {
        return false;
    }
    const std::string bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    const std::string prefix = kPrefix;
    // The prefix can occur more than once in a file, so each occurrence is tried until one is
    // followed, within 24 characters, by a version that parses.
    for (size_t at = bytes.find(prefix); at != std::string::npos; at = bytes.find(prefix, at + 1)) {
        const size_t start = at + prefix.size();
        const size_t end = bytes.find(';', start);
        if (end == std::string::npos || end - start > 24) {
            continue;
        }
        ProgramVersion v{};
        // The semicolon is kept in the text so that ParseVersion can check where the version ends.
        const std::string text = bytes.substr(start, end - start + 1);
        if (ParseVersion(text.c_str(), v)) {
            version = v;
            return true;
        }
    }
    return false;
}

}  // namespace services
