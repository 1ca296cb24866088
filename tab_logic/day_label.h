#pragma once

#include <string>

namespace tab_logic {

// The schedule row's date for day number 1..366 of the given year, counted
// from 1 January: "29 февраля", "1 марта". The year is a leap year when its
// number is divisible by 4. Day 366 of a common year, and numbers outside
// 1..366, give "".
std::string DayLabel(int day, int year);

}  // namespace tab_logic
