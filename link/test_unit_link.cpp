/*
 * Runs the test unit's request/answer protocol over a COM port. Each command purges the port,
 * builds a frame with BuildTuFrame, and writes it with Send, which starts an answer budget of the
 * time-out plus the frame's wire time. The command then loops on BytesAvailable and AwaitInput
 * until enough bytes are queued, the budget runs out, or the host asks to stop. Fixed-length
 * answers are accepted only when their 8-bit sum is zero and byte 1 echoes the command. tu_fault_
 * is raised at the start of each command and cleared only by a proper answer; link_lost_ is set on
 * silence and stays set until SetLinkLost clears it.
 */
#include "link/test_unit_link.h"

#include <algorithm>
#include <vector>

#include "base/text_helpers.h"

namespace tulink {

TestUnitLink::TestUnitLink(COM& port, base::Clock& clock, LinkHost& host)
    : port_(port), clock_(clock), host_(host) {}

// The command byte is request[1]. Below 0x80 it is logged as a character, otherwise in hex; a
// request shorter than 2 bytes logs command 0.
void TestUnitLink::LogRequest(const uint8_t* request, size_t length) {
    const uint8_t c = length > 1 ? request[1] : 0;
    std::string line;
    if (c >= 0x80) {
        line = "<Команда 0x" + base::BytesToHex(&c, 1) + ":";
    } else {
        line = "<Команда '";
        line += static_cast<char>(c);
        line += "':";
    }
    host_.LogLine(line + base::BytesToHex(request, length));
}

// The budget is counted from when write() returns. Example: reply_timeout_ 200 and a 5-byte frame
// at 9600 8N1 give 200 + 6 = 206 ms.
TestUnitLink::AnswerWait TestUnitLink::Send(const uint8_t* request, size_t length,
                                            uint32_t timeout_ms) {
    const bool written = port_.Write(request, length);
    return {clock_.Tick(), timeout_ms + port_.WireTime(length), written};
}

bool TestUnitLink::Expired(const AnswerWait& wait) {
    return base::TimedOut(wait.start, clock_.Tick(), wait.budget);
}

// The stop member decides which request ends the wait: exchanges pass Terminated so an abort does
// not cut a frame mid-answer, while the DALI fetch passes StopRequested. A true result says only
// that the wait ended, not that input arrived.
bool TestUnitLink::AwaitInput(const AnswerWait& wait, size_t count, bool (LinkHost::*stop)()) {
    // Taken before stop is looked at: a request after the look ends the
    // port's wait at once.
    host_.StopSignal().Take();
    if ((host_.*stop)()) {
        return false;
    }
    const uint32_t spent = base::Elapsed(wait.start, clock_.Tick());
    if (spent < wait.budget) {
        port_.WaitInput(count, wait.budget - spent, host_.StopSignal());
    }
    return true;
}

bool TestUnitLink::WaitUntil(uint32_t start, uint32_t ms) {
    return base::WaitUnlessStopped(clock_, start, ms, host_.StopSignal(),
                                   [this] { return host_.StopRequested(); });
}

// Expects exactly n answer bytes. Any surplus stays queued until the next command purges it. A bad
// checksum returns false without setting link_lost_; only a time-out or failed read does.
bool TestUnitLink::TuExchange(const uint8_t* request, size_t length, uint8_t* answer, size_t n) {
    if (!port_.IsOpen()) {
        return false;
    }
    port_.PurgeAll();
    const AnswerWait wait = Send(request, length, reply_timeout_);
    LogRequest(request, length);

    int queued = 0;
    while (!Expired(wait)) {
        queued = port_.BytesAvailable();
        if (queued < static_cast<int>(n)) {
            if (!AwaitInput(wait, n, &LinkHost::Terminated)) {
                return false;
            }
            continue;
        }
        // Termination is checked once more before reading, so a worker told to terminate never
        // consumes the answer.
        if (host_.Terminated()) {
            return false;
        }
        if (!port_.Read(answer, n)) {
            break;
        }
        host_.LogLine(">Ответ: " + base::BytesToHex(answer, n));
        const bool ok = Sum8(answer, n) == 0;
        host_.LogLine(ok ? " ОK" : " Ошибка CS !");
        return ok;
    }
    // queued holds the count from the last look, so a partial answer is reported with how many
    // bytes did arrive.
    if (queued == 0) {
        host_.LogLine(" Нет ответа от ТУ");
    } else {
        host_.LogLine(" Недостаточно байтов в ответе от ТУ - " + std::to_string(queued) +
                      " вместо " + std::to_string(n));
    }
    link_lost_ = true;
    return false;
}

bool TestUnitLink::TuStatus() {
    tu_fault_ = true;
    if (!port_.IsOpen() || host_.StopRequested()) {
        return false;
    }
    port_.PurgeAll();
    host_.LogLine("СТАТУС ТУ");
    const std::vector<uint8_t> request = BuildTuFrame(kTuStatus);
    // The status counts only when its length byte equals the record size and byte 1 echoes the
    // status command.
    tu_fault_ = !(TuExchange(request.data(), request.size(), status_.data(), status_.size()) &&
                  status_[0] == kTuStatusLength && status_[1] == kTuStatus);
    return !tu_fault_;
}

// Unlike TuStatus and the DALI calls, it sends even when a stop has been requested. The answer
// must be 3 bytes with the command echoed in byte 1.
bool TestUnitLink::SimpleCommand(uint8_t command, uint8_t v, const char* title) {
    tu_fault_ = true;
    if (!port_.IsOpen()) {
        return false;
    }
    port_.PurgeAll();
    host_.LogLine(title);
    const std::vector<uint8_t> request = BuildTuFrame(command, v);
    uint8_t answer[3] = {};
    tu_fault_ = !(TuExchange(request.data(), request.size(), answer, 3) && answer[1] == command);
    return !tu_fault_;
}

bool TestUnitLink::TuRedLed(uint8_t v) {
    return SimpleCommand(kTuRedLed, v, "RED LED");
}

bool TestUnitLink::TuGreenLed(uint8_t v) {
    return SimpleCommand(kTuGreenLed, v, "GREEN LED");
}

bool TestUnitLink::TuRelay(uint8_t v) {
    return SimpleCommand(kTuRelay, v, "РЕЛЕ ТУ");
}

bool TestUnitLink::TuDaliSend(const uint8_t* data, size_t n) {
    tu_fault_ = true;
    if (!port_.IsOpen() || host_.StopRequested()) {
        return false;
    }
    port_.PurgeAll();
    // Clearing answer_ here means a later AnswerBuffer read cannot show a previous fetch's data.
    answer_.fill(0);
    host_.LogLine("КОМАНДА DALI");
    // Bad input is rejected after the purge and log line, but before anything is written.
    if (data == nullptr || n < kDaliMin || n > kDaliMax) {
        tu_fault_ = false;  // nothing was sent: the request itself is wrong
        return false;
    }
    const std::vector<uint8_t> request = BuildTuFrame(kTuDaliSend, data, n);
    uint8_t answer[3] = {};
    tu_fault_ =
        !(TuExchange(request.data(), request.size(), answer, 3) && answer[1] == kTuDaliSend);
    return !tu_fault_;
}

// The answer length is variable: the first byte gives the whole frame length, read first, then the
// remaining length − 1 bytes. Bytes 2 to length − 2 are copied to answer_, so a 5-byte frame
// yields two data bytes.
bool TestUnitLink::TuDaliFetch() {
    tu_fault_ = true;
    answer_.fill(0);
    if (!port_.IsOpen() || host_.StopRequested()) {
        return false;
    }
    port_.PurgeAll();
    answer_.fill(0);
    host_.LogLine("ОТВЕТ DALI");
    const std::vector<uint8_t> request = BuildTuFrame(kTuDaliFetch);
    const AnswerWait wait = Send(request.data(), request.size(), reply_timeout_);
    LogRequest(request.data(), request.size());

    uint8_t frame[256] = {};
    bool got_first = false;
    while (!Expired(wait)) {
        if (host_.StopRequested()) {
            return false;
        }
        if (port_.BytesAvailable() > 0) {
            if (!port_.ReadByte(frame[0])) {
                return false;
            }
            got_first = true;
            break;
        }
        if (!AwaitInput(wait, 1, &LinkHost::StopRequested)) {
            return false;
        }
    }
    const uint8_t length = got_first ? frame[0] : 0;
    if (length == 0) {
        host_.LogLine(" Нет ответа от ТУ");
        link_lost_ = true;
    }
    // Lengths 1, 2 and anything above 128 end the call with no log line and no link-lost flag, but
    // tu_fault_ stays set.
    if (length < 3 || length > 128) {
        return false;
    }
    while (!Expired(wait)) {
        if (host_.StopRequested()) {
            return false;
        }
        if (port_.BytesAvailable() > 0) {
            // Once any byte of the rest is queued, the remaining bytes are read one by one. Each
            // ReadByte waits on the port's own time-out, and a gap ends the call with false and no
            // log.
            for (size_t i = 1; i < length; ++i) {
                if (!port_.ReadByte(frame[i])) {
                    return false;
                }
            }
            std::copy(frame + 2, frame + length - 1, answer_.begin());
            host_.LogLine(">Ответ: " + base::BytesToHex(frame, length));
            if (frame[1] == kTuDaliFetch) {
                host_.LogLine(" OK");
                tu_fault_ = false;
                return true;
            }
            host_.LogLine(" Ошибка в ответе ТУ");
            return false;
        }
        if (!AwaitInput(wait, 1, &LinkHost::StopRequested)) {
            return false;
        }
    }
    host_.LogLine(" Таймаут");
    return false;
}

// Uses the fixed kIdentifyTimeout rather than reply_timeout_. A refused write marks the link lost,
// which ends Handshake's loop.
bool TestUnitLink::HandshakeAttempt() {
    port_.PurgeAll();
    const std::vector<uint8_t> request = BuildTuFrame(kTuIdentify);
    const AnswerWait wait = Send(request.data(), request.size(), kIdentifyTimeout);
    if (!wait.written) {
        link_lost_ = true;
        return false;
    }
    int queued = 0;
    while (!Expired(wait)) {
        queued = port_.BytesAvailable();
        if (queued >= static_cast<int>(kTuIdentifyLength) ||
            !AwaitInput(wait, kTuIdentifyLength, &LinkHost::Terminated)) {
            break;
        }
    }
    // Silence returns without draining, so Handshake simply retries after each silent 200 ms.
    if (queued == 0) {
        return false;
    }
    uint8_t answer[kTuIdentifyLength] = {};
    // Exactly kTuIdentifyLength bytes must be queued. More, fewer (after a time-out or
    // termination), a bad sum or a wrong header all lead to the drain.
    if (queued == static_cast<int>(kTuIdentifyLength) && port_.Read(answer, sizeof answer) &&
        Sum8(answer, sizeof answer) == 0 && answer[0] == kTuIdentifyLength &&
        answer[1] == kTuIdentify) {
        identity_.stand = answer[2];
        identity_.minor = answer[3];
        identity_.major = answer[4];
        return true;
    }
    DrainUntilQuiet();
    return false;
}

void TestUnitLink::DrainUntilQuiet() {
    // Bytes that make no identification answer are most likely the late
    // answers of commands a stopped or crashed program left on the line.
    // The next attempt waits until the line is quiet: otherwise its answer
    // could arrive during the attempt after it, and every attempt would read
    // the tail of the one before. Bounded for a line that never stops.
    static constexpr int kRounds = 10;
    // Each round purges, then waits up to kIdentifyTimeout for one byte. A quiet round ends the
    // drain, so the whole drain is bounded at about 2 s of waiting.
    for (int k = 0; k < kRounds; ++k) {
        port_.PurgeAll();
        const AnswerWait wait{clock_.Tick(), kIdentifyTimeout, true};
        if (!AwaitInput(wait, 1, &LinkHost::Terminated) || port_.BytesAvailable() == 0) {
            return;
        }
    }
    port_.PurgeAll();
}

// A link_lost_ already set by an earlier call ends this at once without an attempt, so it must be
// cleared with SetLinkLost(false) first.
bool TestUnitLink::Handshake() {
    while (!host_.Terminated() && !link_lost_) {
        if (HandshakeAttempt()) {
            return true;
        }
    }
    return false;
}

}  // namespace tulink
