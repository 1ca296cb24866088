#pragma once

namespace base {

// A file descriptor that a waiting poll() can watch beside a socket, so a
// thread blocked on its socket also wakes when work arrives from another
// thread.
class WakeFd {
  public:
    WakeFd();
    ~WakeFd();
    WakeFd(const WakeFd&) = delete;
    WakeFd& operator=(const WakeFd&) = delete;

    int Fd() const { return fd_; }
    void Raise();
    // Clears it; true when it was raised.
    bool Take();

  private:
    int fd_ = -1;
};

}  // namespace base
