/*
 * Turns a release history text into the releases newer than a running version. Tabs become four
 * spaces, and lines are split on CR, LF or CRLF. A line starting with a digit opens a release;
 * other lines are change lines of the latest release, and their first character picks the icon.
 * Reading ends at the first release that is not newer, so the text is expected newest first.
 */
#include "services/release_history.h"

#include <cstdlib>

namespace services {

// An unknown marker gets icon 4, the same as '@'.
int ReleaseHistory::IconOf(char marker) {
    switch (marker) {
        case '+':
            return 1;
        case '*':
            return 2;
        case '-':
            return 3;
        case '@':
            return 4;
        case '!':
            return 5;
        case '.':
            return 6;
        case '#':
            return 7;
        case '$':
            return 8;
        case '%':
            return 9;
        case '^':
            return 10;
        default:
            return 4;
    }
}

namespace {

// Two line breaks in a row give an empty line, but an empty piece after the last break is not
// added.
std::vector<std::string> Lines(const std::string& text) {
    std::vector<std::string> lines;
    std::string line;
    for (size_t k = 0; k < text.size(); ++k) {
        const char c = text[k];
        if (c == '\r' || c == '\n') {
            lines.push_back(line);
            line.clear();
            if (c == '\r' && k + 1 < text.size() && text[k + 1] == '\n') {
                ++k;
            }
        } else {
            line += c;
        }
    }
    if (!line.empty()) {
        lines.push_back(line);
    }
    return lines;
}

std::string Trim(const std::string& s) {
    const size_t b = s.find_first_not_of(' ');
    if (b == std::string::npos) {
        return "";
    }
    return s.substr(b, s.find_last_not_of(' ') - b + 1);
}

// atoi stops at the first non-digit, so the text "12.3" read from its start gives 12.
uint16_t AtoiU16(const std::string& s, size_t from) {
    return static_cast<uint16_t>(std::atoi(s.c_str() + from));
}

}  // namespace

int ReleaseHistory::Fill(const std::string& raw, const ProgramVersion& running) {
    releases.clear();
    std::string text;
    for (char c : raw) {
        if (c == '\t') {
            text += "    ";
        } else {
            text += c;
        }
    }
    for (const std::string& line : Lines(text)) {
        // Lines shorter than two characters are skipped, so a change line always has an index 2 to
        // take its text from.
        if (line.size() < 2) {
            continue;
        }
        if (line[0] >= '0' && line[0] <= '9') {
            // Only the first 63 characters are searched for the dots and the date.
            const std::string head = line.substr(0, 63);
            const size_t d1 = head.find('.');
            const size_t d2 = d1 == std::string::npos ? d1 : head.find('.', d1 + 1);
            const size_t d3 = d2 == std::string::npos ? d2 : head.find('.', d2 + 1);
            if (d3 == std::string::npos) {
                break;  // reading stops for good
            }
            Release r;
            r.version = {AtoiU16(head, 0), AtoiU16(head, d1 + 1), AtoiU16(head, d2 + 1),
                         AtoiU16(head, d3 + 1)};
            if (!Newer(r.version, running)) {
                break;
            }
            const size_t paren = head.find('(', d3 + 1);
            // The date runs from the first '(' after the third dot to the end of the head, with
            // spaces trimmed.
            r.date = paren == std::string::npos ? "" : Trim(head.substr(paren));
            r.title = "Версия: " + VersionText(r.version) + "  Дата: " + r.date;
            releases.push_back(std::move(r));
        } else if (!releases.empty()) {
            // The marker and the character after it are dropped; change lines that come before any
            // release line are ignored.
            releases.back().changes.push_back({IconOf(line[0]), line.substr(2)});
        }
    }
    return static_cast<int>(releases.size());
}

}  // namespace services
