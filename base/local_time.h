#pragma once

namespace base {

// The local wall-clock time, down to the millisecond.
struct LocalTime {
    int year = 1970;      // e.g. 2026
    int month = 1;        // 1..12
    int day = 1;          // 1..31
    int hour = 0;         // 0..23
    int minute = 0;       // 0..59
    int second = 0;       // 0..59 (60 on a leap second)
    int millisecond = 0;  // 0..999
};

// Now, in the machine's time zone.
LocalTime LocalTimeNow();

// A source of the wall-clock time; tests put a fixed one in its place.
using LocalTimeSource = LocalTime (*)();

}  // namespace base
