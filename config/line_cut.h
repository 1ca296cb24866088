#pragma once

#include <cstddef>
#include <string>

namespace config {

// What a byte source returns besides a byte value 0..255.
inline constexpr int kNoMoreBytes = -1;
inline constexpr int kByteError = -2;

struct LineCut {
    bool any = false;      // a byte was taken (CR and LF count)
    bool error = false;    // the source failed
    bool limited = false;  // the limit stopped the line; its rest comes next
};

// The one line rule of the program's text files (TFile::ReadLine and the
// INI parser): bytes come from next() until LF, which ends the line and is
// consumed; CR bytes are dropped wherever they stand; at most limit bytes
// are kept, and the rest of a longer line is left for the next call.
template <typename NextByte>
LineCut CutLine(NextByte&& next, std::string& line, size_t limit) {
    line.clear();
    LineCut cut;
    while (line.size() < limit) {
        const int c = next();
        if (c == kByteError) {
            cut.error = true;
            return cut;
        }
        if (c == kNoMoreBytes) {
            return cut;
        }
        cut.any = true;
        if (c == '\r') {
            continue;
        }
        if (c == '\n') {
            return cut;
        }
        line += static_cast<char>(c);
    }
    cut.limited = true;
    return cut;
}

}  // namespace config
