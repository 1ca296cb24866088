#pragma once

#include <functional>
#include <memory>
#include <string>

#include "base/clock.h"
#include "engine/serial_number_request.h"
#include "link/com.h"

namespace engine {
class TBusTuThread;
}

namespace ui {

// What the window builds its workers from. Every member left empty means the
// station's own part: the serial port of the settings, the steady clock, the
// production server's client. Tests put in the in-process bench and a
// virtual clock.
struct WorkerParts {
    std::function<std::unique_ptr<tulink::COM>()> port;
    base::Clock* clock = nullptr;
    base::Clock* mqtt_clock = nullptr;
    std::function<engine::SerialNumberFactory(const std::string& host)> serial_numbers;
    // Whether the serial-number server answers; null: a TCP probe of the host.
    std::function<bool(const std::string& host)> server_reachable;
    // Called for every new test worker before it starts.
    std::function<void(engine::TBusTuThread&)> started;
};

}  // namespace ui
