/*
 * A serial port whose incoming bytes come from a test script instead of a device. Each Write is
 * recorded and passed to the reply handler, which calls Deliver to queue bytes stamped with the
 * clock tick at which they become readable. Read, BytesAvailable and Purge see only the queued
 * bytes whose tick has come, so the clock alone decides when replies show up. All delays and
 * timeouts are in the clock's milliseconds.
 */
#pragma once

#include <cstdint>
#include <deque>
#include <functional>
#include <utility>
#include <vector>

#include "base/clock.h"
#include "link/com.h"

namespace sim {

// A serial port whose peer is a script: after each write, the reply handler
// decides which bytes arrive and when. For byte-level edge cases (short,
// split, surplus or garbage answers) and for fuzzing the link code.
class ScriptedCom final : public tulink::COM {
  public:
    // Called with every write; schedule the answer with Deliver.
    using Reply = std::function<void(const std::vector<uint8_t>& written, ScriptedCom& port)>;

    // The clock is held by reference and must outlive the port.
    explicit ScriptedCom(base::Clock& clock) : clock_(clock) { SetClock(clock); }

    void SetReply(Reply reply) { reply_ = std::move(reply); }

    // Bytes that arrive delay_ms after now.
    void Deliver(const std::vector<uint8_t>& bytes, uint32_t delay_ms = 0) {
        // All bytes of one call share one arrival tick: Deliver({1,2,3}, 5) at tick 100 makes all
        // three readable at 105. The queue keeps call order, and Ready stops at the first byte not
        // yet due, so a later delivery with a shorter delay still waits behind an earlier, longer
        // one.
        const uint32_t at = clock_.Tick() + delay_ms;
        for (uint8_t b : bytes) {
            in_.emplace_back(at, b);
        }
    }

    const std::vector<std::vector<uint8_t>>& Written() const { return written_; }

    bool IsOpen() const override { return open_; }
    bool Open() override {
        open_ = true;
        return true;
    }
    bool Close() override {
        open_ = false;
        return true;
    }
    // The handler runs inside Write, so any Deliver it makes is timed from the moment of the
    // write.
    bool Write(const uint8_t* data, size_t count) override {
        if (!open_) {
            return false;
        }
        std::vector<uint8_t> bytes(data, data + count);
        written_.push_back(bytes);
        if (reply_) {
            reply_(bytes, *this);
        }
        return true;
    }
    bool ReadByte(uint8_t& byte) override { return Read(&byte, 1); }
    bool Read(uint8_t* buffer, size_t count) override {
        if (!open_) {
            return false;
        }
        const uint32_t start = clock_.Tick();
        // The budget is the port timeout plus 2 ms per byte: a 100 ms timeout and 5 bytes allow
        // 110 ms from start.
        const uint32_t total = Timeout() + 2 * static_cast<uint32_t>(count);
        size_t done = 0;
        while (done < count) {
            if (Ready() > 0) {
                buffer[done++] = in_.front().second;
                in_.pop_front();
                continue;
            }
            // On timeout the bytes already taken stay consumed and are counted in BytesRead, but
            // the call returns false.
            if (base::TimedOut(start, clock_.Tick(), total)) {
                break;
            }
            clock_.Sleep(1);
        }
        SetBytesRead(static_cast<uint32_t>(done));
        return done == count;
    }
    int BytesAvailable() override { return open_ ? static_cast<int>(Ready()) : 0; }
    // This sleeps at most one millisecond whatever ms is, so callers loop on it.
    void WaitInput(size_t count, uint32_t ms, base::WakeSignal& stop) override {
        if (ms > 0 && !stop.Raised() && BytesAvailable() < static_cast<int>(count)) {
            clock_.Sleep(1);
        }
    }
    bool Escape(uint32_t) override { return open_; }
    bool Purge(uint32_t flags) override {
        // Only the receive flags clear the queue, and only bytes already due are dropped; bytes
        // scheduled for later remain.
        if ((flags & (tulink::kPurgeRxAbort | tulink::kPurgeRxClear)) != 0) {
            while (Ready() > 0) {
                in_.pop_front();
            }
        }
        return open_;
    }
    uint32_t ModemStatus() override { return 0; }
    void UpdateStatus() override {}

  private:
    // The signed difference survives the tick's wrap: an arrival tick of 0xFFFFFFF0 checked at
    // tick 0x10 gives +0x20, so the byte counts as due.
    size_t Ready() const {
        size_t n = 0;
        const uint32_t now = clock_.Tick();
        for (const auto& [at, b] : in_) {
            if (static_cast<int32_t>(now - at) < 0) {
                break;
            }
            ++n;
        }
        return n;
    }

    base::Clock& clock_;
    Reply reply_;
    bool open_ = true;
    std::deque<std::pair<uint32_t, uint8_t>> in_;
    std::vector<std::vector<uint8_t>> written_;
};

}  // namespace sim
