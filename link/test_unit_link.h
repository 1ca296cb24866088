#pragma once

#include <array>
#include <cstddef>
#include <cstdint>

#include "base/clock.h"
#include "link/com.h"
#include "link/link_host.h"
#include "link/tu_frames.h"

namespace tulink {

// The checked frame exchange with the test unit: status, LEDs, relay, DALI
// send and fetch, the identification handshake, with their debug lines.
// Runs on the thread that owns the port.
class TestUnitLink {
  public:
    // The identification answer's time-out, fixed whatever TimeOut says.
    static constexpr uint32_t kIdentifyTimeout = 200;

    TestUnitLink(COM& port, base::Clock& clock, LinkHost& host);

    // Reply time-out in ms (the TimeOut setting).
    void SetReplyTimeout(uint32_t ms) { reply_timeout_ = ms; }
    uint32_t ReplyTimeout() const { return reply_timeout_; }

    // Writes the request and waits for an N-byte answer whose 8-bit sum is 0.
    bool TuExchange(const uint8_t* request, size_t length, uint8_t* answer, size_t n);
    bool TuStatus();
    bool TuRedLed(uint8_t v);
    bool TuGreenLed(uint8_t v);
    bool TuRelay(uint8_t v);
    bool TuDaliSend(const uint8_t* data, size_t n);
    bool TuDaliFetch();

    // One identification attempt; true when the test unit answered.
    bool HandshakeAttempt();
    // Attempts until the test unit answers (true), termination or a port
    // that refuses writes (false; the latter sets the link-lost flag, so the
    // worker reopens the port instead of writing to a pulled adapter forever).
    bool Handshake();

    // Waits until ms have passed since start; false as soon as a stop is
    // requested.
    bool WaitUntil(uint32_t start, uint32_t ms);

    bool LinkLost() const { return link_lost_; }
    // The last request to the test unit got no proper answer from the test
    // unit itself: silence, a short, corrupt or wrong frame, a closed port.
    // A device that stays silent behind an answering test unit is not one.
    bool TuFault() const { return tu_fault_; }
    void SetLinkLost(bool lost) { link_lost_ = lost; }

    const std::array<uint8_t, kTuStatusLength>& StatusRecord() const { return status_; }
    TuStatusInfo Status() const { return TuStatusInfo::Decode(status_.data()); }
    const TuIdentity& Identity() const { return identity_; }
    void ClearIdentity() { identity_ = {}; }
    const std::array<uint8_t, kAnswerBufferSize>& AnswerBuffer() const { return answer_; }

    COM& Port() { return port_; }
    base::Clock& Clock() { return clock_; }
    LinkHost& Host() { return host_; }

  private:
    // The answer time-out of one request. It runs from when the request's
    // last byte has left the PC: write() returns once the bytes are in the
    // driver's buffer, and a 128-byte frame still needs 147 ms on the line.
    struct AnswerWait {
        uint32_t start = 0;
        uint32_t budget = 0;
        bool written = true;  // false: the port refused the write (gone)
    };
    // Writes the request; its answer time-out is timeout_ms.
    AnswerWait Send(const uint8_t* request, size_t length, uint32_t timeout_ms);
    bool Expired(const AnswerWait& wait);
    // Waits for count bytes queued, at most until the time-out; false when
    // stop() says so first.
    bool AwaitInput(const AnswerWait& wait, size_t count, bool (LinkHost::*stop)());

    bool SimpleCommand(uint8_t command, uint8_t v, const char* title);
    // After a wrong identification answer: discards input until none has
    // come for kIdentifyTimeout.
    void DrainUntilQuiet();
    void LogRequest(const uint8_t* request, size_t length);

    COM& port_;
    base::Clock& clock_;
    LinkHost& host_;
    uint32_t reply_timeout_ = 200;
    bool link_lost_ = false;
    bool tu_fault_ = false;
    std::array<uint8_t, kTuStatusLength> status_{};
    TuIdentity identity_;
    std::array<uint8_t, kAnswerBufferSize> answer_{};
};

}  // namespace tulink
