#pragma once

#include <array>
#include <cstdint>
#include <string>

namespace services {

// major.minor.release.build
using ProgramVersion = std::array<uint16_t, 4>;

std::string VersionText(const ProgramVersion& v);
// True when a is newer than b (major first, numbers compared as numbers).
bool Newer(const ProgramVersion& a, const ProgramVersion& b);

// The four version numbers embedded in an executable at build time; false
// for a file without them (or that cannot be read).
bool GetFileVersion(const std::string& path, ProgramVersion& version);

// This program's own version, as built in.
ProgramVersion BuiltVersion();

}  // namespace services
