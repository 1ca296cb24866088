#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

#include "base/local_time.h"
#include "config/file.h"

namespace config {

// A time-stamped protocol log (bus.log, MQTT.log): text lines and one line per
// sent or received byte. Appends to the file, one write per line, Windows-1251
// with CR LF. A log that could not be opened silently writes nothing.
// One writing thread per log. A line that would take the file past the size
// limit first moves it to <name>.1 (older ones to .2, .3; the oldest goes)
// and starts a new file.
class SERIAL_LOG {
  public:
    explicit SERIAL_LOG(std::string file_name);

    // true: (re)opens the file for appending; false: closes it.
    void Open(bool open);
    bool Enabled() const { return enabled_; }

    void WriteText(std::string_view text);
    void WriteSent(const uint8_t* bytes, size_t count);
    void WriteReceived(const uint8_t* bytes, size_t count);

    // Byte lines also show the byte as a character.
    bool show_characters = false;
    // Lines begin with Stamp(); a log whose lines carry their own date and
    // time (print.log) turns it off.
    bool time_stamps = true;

    // The wall clock of the time stamps (tests fix it).
    void SetTimeSource(base::LocalTimeSource source) { now_ = source; }

    // "HH:MM:SS:mmmm:  "
    static std::string Stamp(const base::LocalTime& t);

    // The size limit of every log, in bytes (program-wide; the LogLimitMB
    // setting, applied by OpenSettings).
    static void SetSizeLimit(uint64_t bytes);
    static uint64_t SizeLimit();
    static constexpr int kKeptOld = 3;  // <name>.1 ... <name>.3

  private:
    void WriteBytes(const uint8_t* bytes, size_t count, bool sent);
    void WriteRaw(const std::string& line_cp1251);
    void Rotate();

    std::string file_name_;
    bool enabled_ = false;
    TFile file_;
    uint64_t size_ = 0;
    base::LocalTimeSource now_ = base::LocalTimeNow;
};

}  // namespace config
