/*
 * Appends lines to a log file opened for writing and shared with readers, each line optionally
 * time-stamped and sent in one write. Before a line would push the file past the size limit shared
 * by all logs, the file moves into a numbered chain of old copies and a new empty file is opened.
 * The size count starts at the file's size when opened and grows only by lines written in full.
 * Byte traffic goes one line per byte, sent or received.
 */
#include "config/serial_log.h"

#include <atomic>
#include <cstdio>

#include "base/cp1251.h"

namespace config {

namespace {
// The default is 10 << 20 = 10,485,760 bytes; it is atomic so that setting and reading it need no
// lock.
std::atomic<uint64_t> g_size_limit{10u << 20};
}  // namespace

void SERIAL_LOG::SetSizeLimit(uint64_t bytes) {
    g_size_limit = bytes;
}

uint64_t SERIAL_LOG::SizeLimit() {
    return g_size_limit.load();
}

SERIAL_LOG::SERIAL_LOG(std::string file_name) : file_name_(std::move(file_name)) {}

void SERIAL_LOG::Open(bool open) {
    // It closes and disables first, so Open(false) turns the log off and a failed reopen leaves it
    // disabled.
    file_.Close();
    enabled_ = false;
    if (!open || file_name_.empty()) {
        return;
    }
    // Others may read (and tail) the log while it is written.
    if (file_.Open(file_name_, FileAccess::Write, FileCreation::OpenAlways, FileShare::ReadWrite)) {
        // Writing goes to the end, and the current size seeds the rotation count; if either step
        // fails, the log stays disabled.
        enabled_ = file_.Seek(0, SeekOrigin::End) && file_.Size(size_);
    }
}

void SERIAL_LOG::Rotate() {
    file_.Close();
    const auto old = [this](int k) { return file_name_ + "." + std::to_string(k); };
    // With kKeptOld of 3, for example: name.3 is removed, name.2 becomes name.3, name.1 becomes
    // name.2, and the live file becomes name.1; failures of remove and rename are ignored.
    std::remove(old(kKeptOld).c_str());
    for (int k = kKeptOld - 1; k >= 1; --k) {
        std::rename(old(k).c_str(), old(k + 1).c_str());
    }
    std::rename(file_name_.c_str(), old(1).c_str());
    Open(true);
}

std::string SERIAL_LOG::Stamp(const base::LocalTime& t) {
    char buf[48];
    std::snprintf(buf, sizeof buf, "%02d:%02d:%02d:%04d:  ", t.hour, t.minute, t.second,
                  t.millisecond);
    return buf;
}

void SERIAL_LOG::WriteRaw(const std::string& line_cp1251) {
    if (!enabled_ || !file_.IsOpen()) {
        return;
    }
    // One write per line: the file is complete up to the last line even if
    // the program stops abruptly. Write errors are ignored.
    std::string line = (time_stamps ? Stamp(now_()) : std::string()) + line_cp1251 + "\r\n";
    // A file with size_ of 0 never rotates, so one oversized line still lands. With a limit of
    // 100, a size of 90 and a 20-byte line, the file rotates first.
    if (size_ > 0 && size_ + line.size() > SizeLimit()) {
        Rotate();
        // If the reopen after rotation failed, the line is dropped.
        if (!enabled_) {
            return;
        }
    }
    if (file_.Write(line.data(), line.size())) {
        size_ += line.size();
    }
}

void SERIAL_LOG::WriteText(std::string_view text) {
    if (!enabled_) {
        return;
    }
    WriteRaw(base::Utf8ToCp1251(text));
}

void SERIAL_LOG::WriteBytes(const uint8_t* bytes, size_t count, bool sent) {
    if (!enabled_ || bytes == nullptr) {
        return;
    }
    for (size_t i = 0; i < count; ++i) {
        const uint8_t b = bytes[i];
        // The byte itself (a Windows-1251 character from 0x80), a space below 0x20.
        const char shown = b < 0x20 ? ' ' : static_cast<char>(b);
        char buf[32];
        // Sent bytes stand left of the arrow and received ones right, so the two directions fall
        // into separate columns.
        if (sent && show_characters) {
            std::snprintf(buf, sizeof buf, " %02X %c >  ", b, shown);
        } else if (sent) {
            std::snprintf(buf, sizeof buf, " %02X   >  ", b);
        } else if (show_characters) {
            std::snprintf(buf, sizeof buf, "      <  %02X %c", b, shown);
        } else {
            std::snprintf(buf, sizeof buf, "      <  %02X", b);
        }
        WriteRaw(buf);
    }
}

void SERIAL_LOG::WriteSent(const uint8_t* bytes, size_t count) {
    WriteBytes(bytes, count, true);
}

void SERIAL_LOG::WriteReceived(const uint8_t* bytes, size_t count) {
    WriteBytes(bytes, count, false);
}

}  // namespace config
