#pragma once

#include <string>

namespace tab_logic {

// What the station has tested since the program started: finished runs only
// (a broken-off run is no verdict).
class ShiftCounters {
  public:
    void Add(bool passed);
    // A label that came out of the printer (its CUPS job completed).
    void AddLabel() { ++labels_; }
    int Labels() const { return labels_; }
    int Tested() const { return passed_ + failed_; }
    int Passed() const { return passed_; }
    int Failed() const { return failed_; }
    // Passed share of the tested devices in whole percent, rounded; 0 before the first.
    int YieldPercent() const;
    std::string Text() const;

  private:
    int passed_ = 0;
    int failed_ = 0;
    int labels_ = 0;
};

}  // namespace tab_logic
