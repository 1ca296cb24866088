/*
 * Runs the BUS device's commands through a TestUnitLink. Each method builds a request frame.
 * Attempt sends it, polls the test unit's status until the answer-waiting flag is up, fetches the
 * answer, and checks its length, letter, checksum and, where given, the echoed day. The method
 * then copies the part it keeps into a public record array. Those records are shared: BusReadDay
 * fills day_answer, whose bytes 4..18 are what BusWriteDay sends, and BusWriteDays8 sends eight
 * days straight from schedule_table. A method that fails leaves its record unchanged.
 */
#include "link/bus_device.h"

#include <algorithm>

#include "link/wire.h"

namespace tulink {

BusDevice::BusDevice(TestUnitLink& tu) : tu_(tu) {}

bool BusDevice::Attempt(const std::vector<uint8_t>& request, uint32_t wait, int echo_day) {
    LinkHost& host = tu_.Host();
    base::Clock& clock = tu_.Clock();
    // Nothing is polled when the send itself fails.
    if (!tu_.TuDaliSend(request.data(), request.size())) {
        return false;
    }
    // Ask the test unit at once and then every 50 ms whether the answer is
    // in: each poll 50 ms after the start of the one before, however long
    // that one's exchange took.
    const uint32_t start = clock.Tick();
    while (true) {
        // The overall wait is counted from the first poll. It and the host's stop request are both
        // checked before each status query.
        if (base::TimedOut(start, clock.Tick(), wait) || host.StopRequested()) {
            return false;
        }
        const uint32_t poll_start = clock.Tick();
        if (!tu_.TuStatus()) {
            return false;
        }
        if ((tu_.Status().flags & kTuAnswerWaiting) != 0) {
            break;
        }
        // Waits until 50 ms past this poll's start, so a 20 ms status exchange is followed by
        // about 30 ms of waiting. A false from WaitUntil ends the attempt.
        if (!tu_.WaitUntil(poll_start, kPollInterval)) {
            return false;
        }
    }
    if (!tu_.TuDaliFetch()) {
        return false;
    }
    // Byte 1 of every request frame is the command letter. It selects the expected answer length
    // and must come back in the answer.
    const uint8_t letter = request[1];
    const auto& answer = tu_.AnswerBuffer();
    if (!CheckBusAnswer(answer.data(), answer.size(), BusAnswerLength(letter), letter)) {
        return false;
    }
    // Commands given a day also require the answer to echo it at bytes 2-3. BusReadDay passes
    // none, so its answer is accepted whatever day it names.
    return echo_day < 0 || EchoedDay(answer.data()) == echo_day;
}

bool BusDevice::Pause() {
    return tu_.WaitUntil(tu_.Clock().Tick(), kPause);
}

namespace {
template <size_t N>
void CopyAnswer(const std::array<uint8_t, kAnswerBufferSize>& answer, size_t from,
                std::array<uint8_t, N>& to) {
    // The caller keeps from + N within the answer buffer. Example: BusReadDays8 takes bytes 4..123
    // of a 125-byte answer.
    std::copy(answer.begin() + from, answer.begin() + from + N, to.begin());
}
}  // namespace

bool BusDevice::BusGetState(uint32_t wait) {
    if (!Attempt(BusRequest(kBusState), wait)) {
        return false;
    }
    CopyAnswer(tu_.AnswerBuffer(), 0, state_record);
    return true;
}

bool BusDevice::BusGetConfig(uint32_t wait) {
    if (!Attempt(BusRequest(kBusConfig), wait)) {
        return false;
    }
    // The configuration answer carries its 16-byte record after the length and letter bytes, so
    // the copy starts at 2 and leaves out the trailing checksum.
    CopyAnswer(tu_.AnswerBuffer(), 2, config_record);
    return true;
}

bool BusDevice::BusWriteConfig(uint32_t wait) {
    return Attempt(BusWriteConfigRequest(config_record.data()), wait);
}

bool BusDevice::BusSetMode(uint32_t wait, uint8_t mode, uint8_t dimm) {
    return Attempt(BusSetModeRequest(mode, dimm), wait);
}

bool BusDevice::BusGetLoraStats(uint32_t wait) {
    if (!Attempt(BusRequest(kBusLoraStats), wait)) {
        return false;
    }
    CopyAnswer(tu_.AnswerBuffer(), 0, lora_record);
    return true;
}

bool BusDevice::BusRestart(uint32_t wait) {
    return Attempt(BusRestartRequest(), wait);
}

bool BusDevice::BusSendLoraMessage(uint32_t wait) {
    return Attempt(BusRequest(kBusSendMessage), wait);
}

bool BusDevice::BusReadDay(uint32_t wait, uint16_t day) {
    if (!Attempt(BusDayRequest(kBusReadDay, day), wait)) {
        return false;
    }
    CopyAnswer(tu_.AnswerBuffer(), 0, day_answer);
    return true;
}

bool BusDevice::BusWriteDay(uint32_t wait, uint16_t day) {
    // Sends the day buffer inside day_answer, so the day written is whatever a read or the caller
    // last left there.
    return Attempt(BusWriteDayRequest(day, DayBuffer()), wait, day);
}

bool BusDevice::BusReadDays8(uint32_t wait, uint16_t day) {
    if (!Attempt(BusDayRequest(kBusReadDays8, day), wait, day)) {
        return false;
    }
    CopyAnswer(tu_.AnswerBuffer(), 4, group_buffer);
    return true;
}

bool BusDevice::BusWriteDays8(uint32_t wait, uint16_t day) {
    // 358 is the last start of a full eight-day group, since 358 + 8 = 366. The slice starts day *
    // 15 bytes into the table (120 for day 8), and for day 358 it ends exactly at byte 5490, the
    // table's end.
    if (day > kLastGroupStart) {
        return false;  // days past 365 do not exist: nothing is sent
    }
    return Attempt(BusWriteDays8Request(day, schedule_table.data() + size_t{day} * kDayRecordSize),
                   wait, day);
}

bool BusDevice::BusFinishSchedule(uint32_t wait) {
    return Attempt(BusFinishRequest(), wait);
}

bool BusDevice::BusScheduleChecksum(uint32_t wait) {
    if (!Attempt(BusRequest(kBusChecksum), wait)) {
        return false;
    }
    // The checksum is the four bytes after the length and letter of the 7-byte answer.
    schedule_checksum = GetU32(tu_.AnswerBuffer().data() + 2);
    return true;
}

bool BusDevice::BusGetPosition(uint32_t wait) {
    if (!Attempt(BusRequest(kBusPosition), wait)) {
        return false;
    }
    CopyAnswer(tu_.AnswerBuffer(), 0, position_record);
    return true;
}

}  // namespace tulink
