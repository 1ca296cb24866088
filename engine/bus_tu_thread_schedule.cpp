// Schedule transfer jobs: read, write and checksum of the 366-day schedule.
#include <algorithm>

#include "engine/bus_tu_thread.h"

namespace engine {

using tulink::BusDevice;

namespace {
// Runs the read, write and checksum jobs for the device schedule. Each job begins with
// SchedulePreamble, which records the start tick, switches the test unit relay on, sets manual
// mode and reads the device state. Each job ends by notifying its callback with a result code in
// callback_argument and seconds in duration_s, and by switching the relay off. Read and write walk
// days first..last, with last capped at kDays-1. They take eight days per command when UseGroups
// allows and one day otherwise, checking for a stop before each pass.
constexpr uint32_t kWait = 2000;
}  // namespace

bool TBusTuThread::SchedulePreamble() {
    job_start_tick_ = clock_.Tick();
    tu_.TuRelay(1);
    return bus_.Retry(&BusDevice::BusSetMode, kWait, tulink::kModeManual, 0) &&
           bus_.Retry(&BusDevice::BusGetState, kWait);
}

// Up to ten attempts, 50 ms apart, to switch the relay off. After that it gives up with no report.
void TBusTuThread::SchedulePowerOff() {
    for (int attempt = 0; attempt < 10; ++attempt) {
        if (tu_.TuRelay(0)) {
            return;
        }
        clock_.Sleep(50);
    }
}

// Groups need the option on, a state minor version of at least 9 and last-day >= 8. For example,
// day 0 with last 365 uses groups, while day 360 with last 365 (difference 5) goes one day at a
// time.
bool TBusTuThread::UseGroups(uint16_t day, uint16_t last) {
    return group_operations.load() && bus_.State().version_minor >= 9 && last - day >= 8;
}

void TBusTuThread::Progress(uint16_t day, uint16_t first, uint16_t last) {
    if (last != first) {
        // Integer percent of the span done: day 183 of 0..365 gives 18300/365 = 50. When first
        // equals last, the value stays as it was.
        schedule_progress = (day - first) * 100 / (last - first);
    }
}

void TBusTuThread::ScheduleEnd(int result, Callback callback) {
    duration_s = base::Elapsed(job_start_tick_, clock_.Tick()) / 1000;
    callback_argument = result;
    Notify(callback);
}

void TBusTuThread::ScheduleRead(const TASK& task) {
    const uint16_t first = task.first_day;
    const uint16_t last = std::min<uint16_t>(task.last_day, tulink::kDays - 1);
    if (!SchedulePreamble()) {
        SchedulePowerOff();
        ScheduleEnd(kScheduleFailed, &BusTuEvents::OnDayRead);
        return;
    }
    schedule_progress = 0;
    int result = kScheduleDone;
    for (uint16_t day = first; day <= last; ++day) {
        if (StopRequested()) {
            break;
        }
        if (UseGroups(day, last)) {
            if (!bus_.Retry(&BusDevice::BusReadDays8, kWait, day)) {
                result = kScheduleFailed;
                break;
            }
            callback_argument = day;
            Notify(&BusTuEvents::OnDaysRead);
            // Together with the loop's ++day, the next pass starts eight days later, and progress
            // is reckoned from the group's last day.
            day += 7;
        } else {
            if (!bus_.Retry(&BusDevice::BusReadDay, kWait, day) ||
                tulink::EchoedDay(bus_.day_answer.data()) != day) {
                result = kScheduleFailed;
                break;
            }
            callback_argument = day;
            Notify(&BusTuEvents::OnDayRead);
        }
        Progress(day, first, last);
    }
    // A stop seen after the loop overrides a failure as well.
    if (StopRequested()) {
        result = kScheduleStopped;
    }
    ScheduleEnd(result, &BusTuEvents::OnDayRead);
    SchedulePowerOff();
}

void TBusTuThread::ScheduleWrite(const TASK& task) {
    const uint16_t first = task.first_day;
    const uint16_t last = std::min<uint16_t>(task.last_day, tulink::kDays - 1);
    if (!SchedulePreamble()) {
        SchedulePowerOff();
        ScheduleEnd(kScheduleFailed, &BusTuEvents::OnDayWritten);
        return;
    }
    schedule_progress = 0;
    int result = kScheduleDone;
    for (uint16_t day = first; day <= last; ++day) {
        if (StopRequested()) {
            result = kScheduleStopped;
            break;
        }
        if (UseGroups(day, last)) {
            if (!bus_.Retry(&BusDevice::BusWriteDays8, kWait, day)) {
                result = kScheduleFailed;
                break;
            }
            callback_argument = day;
            duration_s = base::Elapsed(job_start_tick_, clock_.Tick()) / 1000;
            Notify(&BusTuEvents::OnDaysWritten);
            day += 7;
        } else {
            // Copies the day's record from the in-memory table, at offset day*kDayRecordSize, into
            // the device's day buffer before the single-day write.
            std::copy_n(bus_.schedule_table.begin() + size_t{day} * tulink::kDayRecordSize,
                        tulink::kDayRecordSize, bus_.DayBuffer());
            if (!bus_.Retry(&BusDevice::BusWriteDay, kWait, day)) {
                result = kScheduleFailed;
                break;
            }
            callback_argument = day;
            duration_s = base::Elapsed(job_start_tick_, clock_.Tick()) / 1000;
            Notify(&BusTuEvents::OnDayWritten);
        }
        Progress(day, first, last);
    }
    if (StopRequested()) {
        result = kScheduleStopped;
    }
    // The end tick is taken before the finishing command, so duration_s leaves that command out.
    const uint32_t end = clock_.Tick();
    // Only a complete, unstopped write is finished on the device, and a failed finish turns the
    // result into a failure.
    if (result == kScheduleDone && !bus_.Retry(&BusDevice::BusFinishSchedule, kWait)) {
        result = kScheduleFailed;
    }
    duration_s = base::Elapsed(job_start_tick_, end) / 1000;
    callback_argument = result;
    Notify(&BusTuEvents::OnDayWritten);
    SchedulePowerOff();
}

void TBusTuThread::ScheduleChecksum() {
    bus_.schedule_checksum = 0;
    int result = kScheduleFailed;
    if (SchedulePreamble()) {
        // A state minor version of 8 or below has no checksum command and is reported as
        // kScheduleNoChecksum.
        if (bus_.State().version_minor <= 8) {
            result = kScheduleNoChecksum;
        } else if (bus_.Retry(&BusDevice::BusScheduleChecksum, kWait) || StopRequested()) {
            duration_s = base::Elapsed(job_start_tick_, clock_.Tick()) / 1000;
            callback_argument = StopRequested() ? kScheduleStopped : kScheduleDone;
            Notify(&BusTuEvents::OnChecksumRead);
            SchedulePowerOff();
            return;
        }
    }
    SchedulePowerOff();
    ScheduleEnd(result, &BusTuEvents::OnChecksumRead);
}

}  // namespace engine
