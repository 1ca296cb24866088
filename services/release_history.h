#pragma once

#include <string>
#include <vector>

#include "services/program_version.h"

namespace services {

// One change line of a release.
struct ReleaseChange {
    int icon = 4;  // by the line's marker
    std::string text;
};

// A release newer than the running program.
struct Release {
    ProgramVersion version{};
    std::string date;   // "(12.03.2021)" or empty
    std::string title;  // "Версия: 1.0.5.2  Дата: (12.03.2021)"
    std::vector<ReleaseChange> changes;
};

// The releases of release_r.txt newer than the running version, newest first:
// the history is read until a release that is not newer, or a release line
// with fewer than three dots.
struct ReleaseHistory {
    std::vector<Release> releases;

    // Returns the number of newer releases.
    int Fill(const std::string& text, const ProgramVersion& running);
    ProgramVersion Newest() const {
        return releases.empty() ? ProgramVersion{} : releases[0].version;
    }

    static int IconOf(char marker);
};

}  // namespace services
