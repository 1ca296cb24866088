#pragma once

#include <string>

#include "base/wake_signal.h"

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
    // Raised with every stop request and with the terminate request, so the
    // link's waits end at once instead of looking every millisecond.
    virtual base::WakeSignal& StopSignal() = 0;
};

}  // namespace tulink
