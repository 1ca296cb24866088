/*
 * Turns a day-of-year number into a day-and-month label by subtracting month lengths until the
 * rest fits.
 */
#include "tab_logic/day_label.h"

namespace tab_logic {

std::string DayLabel(int day, int year) {
    static const char* const kMonths[12] = {"января",   "февраля", "марта",  "апреля",
                                            "мая",      "июня",    "июля",   "августа",
                                            "сентября", "октября", "ноября", "декабря"};
    const bool leap = year % 4 == 0;
    const int lengths[12] = {31, leap ? 29 : 28, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};
    if (day < 1 || day > 366) {
        return "";
    }
    int left = day;
    for (int m = 0; m < 12; ++m) {
        // Day 60: after January, 29 is left, giving "29 февраля" in a leap year; in a common year
        // 28 is subtracted too, giving "1 марта".
        if (left <= lengths[m]) {
            return std::to_string(left) + " " + kMonths[m];
        }
        left -= lengths[m];
    }
    return "";  // day 366 of a common year
}

}  // namespace tab_logic
