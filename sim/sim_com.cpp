/*
 * Connects the link code's serial port interface to a BenchModel in the same process. Writes go
 * into the model and reads take its answer bytes, each call stamped with a microsecond time built
 * from the clock's millisecond ticks. Read polls the model in 1 ms sleeps of that clock until all
 * the bytes come or the time budget ends, so with a virtual clock an exchange needs no real
 * waiting. FailOpenWith makes Open fail with a chosen error.
 */
#include "sim/sim_com.h"

namespace sim {

SimCom::SimCom(BenchModel& model, base::Clock& clock) : model_(model), clock_(clock) {
    SetClock(clock);
}

BenchModel::Micros SimCom::Now() {
    const uint32_t tick = clock_.Tick();
    if (started_) {
        // Taking the difference in 32 bits survives the wrap: from a last tick of 0xFFFFFFFE to
        // tick 3 is 5 ms, or 5000 µs. The first call only anchors the count at 0.
        now_us_ += static_cast<BenchModel::Micros>(static_cast<uint32_t>(tick - last_tick_)) * 1000;
    }
    started_ = true;
    last_tick_ = tick;
    return now_us_;
}

SimCom::~SimCom() {
    open_ = false;
}

bool SimCom::Open() {
    // LastError is set on every call, even when the port is already open, and is 0 when opening
    // succeeds.
    SetLastError(open_error_);
    if (open_) {
        return true;
    }
    open_ = open_error_ == 0;
    return open_;
}

bool SimCom::Close() {
    if (open_) {
        // Purge runs before open_ is cleared, because it refuses on a closed port; answers already
        // arrived are dropped.
        Purge(tulink::kPurgeAll);
        open_ = false;
    }
    return true;
}

bool SimCom::Write(const uint8_t* data, size_t count) {
    // The failure state is set first, so an early return leaves zero bytes written and the port
    // marked failed.
    SetBytesWritten(0);
    SetFailed(true);
    if (!open_) {
        return false;
    }
    model_.FromPc(data, count, Now());
    bytes_out_ += count;
    SetBytesWritten(static_cast<uint32_t>(count));
    SetFailed(false);
    return true;
}

bool SimCom::Read(uint8_t* buffer, size_t count) {
    SetBytesRead(0);
    SetFailed(true);
    if (!open_) {
        return false;
    }
    const uint32_t start = clock_.Tick();
    // The budget is the timeout plus, for each byte, a time that depends on the baud rate index.
    const uint32_t total =
        Timeout() + tulink::ByteTimeMultiplier(BaudIndex()) * static_cast<uint32_t>(count);
    size_t done = 0;
    while (true) {
        // TakeReady fills at most the bytes still missing, appending after those already read.
        done += model_.TakeReady(Now(), buffer + done, count - done);
        if (done == count || base::TimedOut(start, clock_.Tick(), total)) {
            break;
        }
        clock_.Sleep(1);
    }
    bytes_in_ += done;
    SetBytesRead(static_cast<uint32_t>(done));
    // After a short read, the bytes that did arrive stay in the buffer and BytesRead counts them.
    SetFailed(done < count);
    return done == count;
}

bool SimCom::ReadByte(uint8_t& byte) {
    return Read(&byte, 1);
}

int SimCom::BytesAvailable() {
    return open_ ? static_cast<int>(model_.ReadyCount(Now())) : 0;
}

void SimCom::WaitInput(size_t count, uint32_t ms, base::WakeSignal& stop) {
    if (ms > 0 && !stop.Raised() && BytesAvailable() < static_cast<int>(count)) {
        clock_.Sleep(1);
    }
}

bool SimCom::Escape(uint32_t) {
    return open_;
}

bool SimCom::Purge(uint32_t flags) {
    if (!open_) {
        return false;
    }
    if ((flags & (tulink::kPurgeRxAbort | tulink::kPurgeRxClear)) != 0) {
        // Transmit-only flags do nothing here; only answers that have already arrived are dropped.
        model_.PurgeReady(Now());
    }
    return true;
}

std::string SimCom::ErrorText() const {
    return tulink::PortErrorText(LastError());
}

}  // namespace sim
