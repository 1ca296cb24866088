#pragma once

#include <string>

namespace config {

// "One program per station": an exclusive lock on a file in the data folder.
// The kernel drops it when the process ends in any way, so a crashed program
// never leaves a stale lock behind.
class StationLock {
  public:
    // The lock file's name in the data folder.
    static constexpr const char* kFileName = "Kalvet.lock";

    StationLock() = default;
    ~StationLock();
    StationLock(const StationLock&) = delete;
    StationLock& operator=(const StationLock&) = delete;

    // Takes the lock of the folder (which ends with "/") without waiting.
    // False when another process holds it (Busy() then says so) or the lock
    // file cannot be opened (Problem() says why).
    bool Acquire(const std::string& folder);
    bool Held() const { return fd_ >= 0; }
    bool Busy() const { return busy_; }
    const std::string& Problem() const { return problem_; }

  private:
    int fd_ = -1;
    bool busy_ = false;
    std::string problem_;
};

}  // namespace config
