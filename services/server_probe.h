#pragma once

#include <string>

namespace services {

// Whether a TCP connection to "host" or "host:port" (port 80 by default) can
// be made within timeout_ms: the window shows whether the serial-number
// server is there before a test needs it.
bool ServerReachable(const std::string& host, long timeout_ms = 2000);

}  // namespace services
