#pragma once

#include <string>

namespace tulink {

// What the link needs from the thread that owns it (the test worker): a
// place for its debug lines and the two stop questions.
class LinkHost {
  public:
    virtual ~LinkHost() = default;

    // One debug line (the window's debug list and, when open, bus.log).
    virtual void LogLine(const std::string& text) = 0;
    // The abort flag is set or the thread was told to terminate.
    virtual bool StopRequested() = 0;
    // The thread was told to terminate.
    virtual bool Terminated() = 0;
};

}  // namespace tulink
