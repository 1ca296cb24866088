#include "sim/bench_model.h"

#include <algorithm>

#include "link/tu_frames.h"
#include "link/wire.h"

namespace sim {

using namespace tulink;

namespace {

constexpr int64_t kMs = 1000;
// A gap this long between two bytes ends a half-received frame.
constexpr int64_t kFrameGapUs = 50 * kMs;

// Piecewise-linear U10 over DIMM, in the test unit's measuring units.
uint16_t Interpolate(const int (*points)[2], size_t n, int dimm) {
    for (size_t k = 1; k < n; ++k) {
        if (dimm <= points[k][0]) {
            const int x0 = points[k - 1][0], y0 = points[k - 1][1];
            const int x1 = points[k][0], y1 = points[k][1];
            return static_cast<uint16_t>(y0 + (y1 - y0) * (dimm - x0) / (x1 - x0));
        }
    }
    return static_cast<uint16_t>(points[n - 1][1]);
}

constexpr int kMoso[][2] = {{1, 1140}, {128, 1750}, {255, 4093}};
constexpr int kPhilips[][2] = {{1, 420}, {128, 3530}, {255, 4093}};

}  // namespace

BenchModel::BenchModel(DeviceProfile profile, bool wire_delay, BenchTimings timings)
    : profile_(profile), wire_delay_(wire_delay), t_(timings) {
    BusConfig config;
    config.sn = profile_.sn;
    config.flags = profile_.philips ? kConfigPhilips : 0;
    config.mode = kModeSchedule;
    config.level_on = 20;
    config.level_off = 40;
    config.time_zone = 3;
    config.Encode(config_.data());
    schedule_.fill(0xFF);  // every switching point empty
}

BenchModel::Clock64 BenchModel::Now(Micros now) {
    if (!started_) {
        started_ = true;
        origin_ = now;
    }
    now_us_ = std::max(now_us_, now - origin_);
    return now_us_;
}

void BenchModel::FromPc(const uint8_t* data, size_t count, Micros now) {
    std::lock_guard lock(mutex_);
    const Clock64 at = Now(now);
    for (size_t i = 0; i < count; ++i) {
        Clock64 arrival = at;
        if (wire_delay_) {
            arrival = std::max(at, in_free_) + kByteTimeUs;
            in_free_ = arrival;
        }
        if (!in_frame_.empty() && arrival - last_in_ > kFrameGapUs) {
            in_frame_.clear();
        }
        last_in_ = arrival;
        in_frame_.push_back(data[i]);
        const size_t length = in_frame_[0];
        if (length < 3 || length > 128) {
            in_frame_.clear();  // not a frame start: resynchronise
            continue;
        }
        if (in_frame_.size() == length) {
            std::vector<uint8_t> frame;
            frame.swap(in_frame_);
            if (Sum8(frame.data(), frame.size()) == 0) {
                Process(frame, arrival);
            }
        }
    }
}

void BenchModel::Answer(std::vector<uint8_t> frame, Clock64 at, bool identify) {
    if (Has(Fault::kTuSilent)) {
        return;
    }
    if (!identify) {
        if (Has(Fault::kTuBadChecksum)) {
            frame.back() = static_cast<uint8_t>(frame.back() + 1);
        }
        if (Has(Fault::kTuShort)) {
            frame.pop_back();
        }
    }
    Clock64 t = at + t_.tu_latency * kMs;
    for (uint8_t b : frame) {
        if (wire_delay_) {
            t = std::max(t, out_free_) + kByteTimeUs;
            out_free_ = t;
        }
        out_.emplace_back(t, b);
    }
}

void BenchModel::Process(const std::vector<uint8_t>& frame, Clock64 at) {
    const uint8_t command = frame[1];
    const uint8_t* payload = frame.data() + 2;
    const size_t n = frame.size() - 3;
    switch (command) {
        case kTuIdentify: {
            const uint8_t id[3] = {profile_.stand, profile_.tu_minor, profile_.tu_major};
            Answer(BuildTuFrame(kTuIdentify, id, 3), at, true);
            break;
        }
        case kTuStatus: {
            TuStatusInfo s;
            s.u220 = Has(Fault::kU220Low) ? 170 : 228;
            s.u10 = U10(at);
            s.dayl = 310;
            s.u3 = 3300;
            s.flags = static_cast<uint8_t>(
                (ButtonDown(at) ? kTuButton : 0) | (relay_ ? kTuRelayOn : 0) |
                (has_bus_answer_ && at >= bus_answer_at_ ? kTuAnswerWaiting : 0));
            std::vector<uint8_t> answer(kTuStatusLength);
            s.Encode(answer.data());
            Answer(answer, at, false);
            break;
        }
        case kTuRedLed:
        case kTuGreenLed:
        case kTuRelay:
            if (n == 1) {
                if (command == kTuRedLed) {
                    red_ = payload[0];
                } else if (command == kTuGreenLed) {
                    green_ = payload[0];
                } else {
                    SetPower(payload[0] != 0, at);
                }
                Answer(BuildTuFrame(command), at, false);
            }
            break;
        case kTuDaliSend:
            if (n >= kDaliMin && n <= kDaliMax) {
                has_bus_answer_ = false;
                bus_answer_.clear();
                HandleBus(std::vector<uint8_t>(payload, payload + n), at);
                Answer(BuildTuFrame(kTuDaliSend), at, false);
            }
            break;
        case kTuDaliFetch: {
            const uint8_t letter = Has(Fault::kTuWrongFetch) ? 'B' : kTuDaliFetch;
            if (has_bus_answer_ && at >= bus_answer_at_) {
                Answer(BuildTuFrame(letter, bus_answer_.data(), bus_answer_.size()), at, false);
                has_bus_answer_ = false;
            } else {
                Answer(BuildTuFrame(letter), at, false);
            }
            break;
        }
        default:
            break;  // unknown commands get no answer
    }
}

void BenchModel::SetPower(bool on, Clock64 at) {
    if (on && !relay_) {
        power_on_at_ = at;
        restart_at_ = at;
        reads_since_power_ = 0;
        mode_ = BusConfig::Decode(config_.data()).mode;
        dimm_ = 0;
        packets_ = 0;
    }
    if (!on && relay_) {
        has_bus_answer_ = false;
        if (operator_) {
            covered_ = false;
            cover_at_ = -1;
        }
    }
    relay_ = on;
}

bool BenchModel::Booted(Clock64 at) const {
    return relay_ && at - restart_at_ >= static_cast<Clock64>(t_.boot) * kMs;
}

bool BenchModel::Joined(Clock64 at) const {
    return relay_ && !Has(Fault::kNeverJoins) &&
           at - restart_at_ >= static_cast<Clock64>(t_.join) * kMs;
}

bool BenchModel::HasAccel() const {
    const uint8_t major = Has(Fault::kOldVersion) ? 3 : profile_.version_major;
    const uint8_t minor = Has(Fault::kOldVersion) ? 0 : profile_.version_minor;
    return profile_.type > 5 && (major > 3 || (major == 3 && minor != 0));
}

bool BenchModel::HasGps() const {
    return HasAccel();
}

bool BenchModel::ButtonDown(Clock64 at) const {
    if (press_until_ >= 0 && at < press_until_) {
        return true;
    }
    if (button_every_ms_ == 0) {
        return false;
    }
    const Clock64 period = static_cast<Clock64>(button_every_ms_) * kMs;
    const Clock64 phase = (at - button_origin_) % period;
    return at >= button_origin_ + period && phase < static_cast<Clock64>(t_.press_length) * kMs;
}

bool BenchModel::CoveredAt(Clock64 at) const {
    return covered_ || (cover_at_ >= 0 && at >= cover_at_);
}

uint16_t BenchModel::U10(Clock64 at) const {
    if (!Booted(at) || dimm_ == 0) {
        return 0;
    }
    const bool philips = (BusConfig::Decode(config_.data()).flags & kConfigPhilips) != 0;
    int v = philips ? Interpolate(kPhilips, 3, dimm_) : Interpolate(kMoso, 3, dimm_);
    if (philips) {
        if (dimm_ == 128 && Has(Fault::kPhilipsLow))
            v = 3300;
        if (dimm_ == 128 && Has(Fault::kPhilipsHigh))
            v = 3800;
    } else {
        if (Has(Fault::kU10Low))
            v -= 300;
        if (Has(Fault::kU10High))
            v += 300;
        if (dimm_ == 128 && Has(Fault::kMoso128Low))
            v = 1600;
        if (dimm_ == 128 && Has(Fault::kMoso128High))
            v = 1900;
        if (dimm_ == 1 && Has(Fault::kMoso1Low))
            v = 1000;
        if (dimm_ == 1 && Has(Fault::kMoso1High))
            v = 1250;
    }
    return static_cast<uint16_t>(std::clamp(v, 0, 65535));
}

uint8_t BenchModel::Light(Clock64 at) const {
    if (CoveredAt(at)) {
        return Has(Fault::kLightCoveredHigh) ? 60 : 10;
    }
    return Has(Fault::kLightLow) ? 100 : 200;
}

uint16_t BenchModel::Current() const {
    uint16_t i0 = 20;
    if (Has(Fault::kI0Low))
        i0 = 4;
    if (Has(Fault::kI0High))
        i0 = 42;
    if (dimm_ == 0) {
        return i0;  // the device's own relay is open
    }
    uint16_t full = 95;
    if (Has(Fault::kILow))
        full = 60;
    if (Has(Fault::kIHigh))
        full = 130;
    return static_cast<uint16_t>(i0 + (full - i0) * dimm_ / 255);
}

void BenchModel::HandleBus(const std::vector<uint8_t>& frame, Clock64 at) {
    if (!relay_ || Has(Fault::kDaliNoAnswer)) {
        return;  // no power, no answer
    }
    // A command that arrives while the device boots is answered once it runs.
    const Clock64 running = restart_at_ + static_cast<Clock64>(t_.boot) * kMs;
    at = std::max(at, running);
    if (frame.size() < 3 || frame[0] != frame.size() ||
        BusChecksum(frame.data(), frame.size() - 1) != frame.back()) {
        return;
    }
    std::vector<uint8_t> answer = BusAnswer(frame, at);
    if (answer.empty()) {
        return;
    }
    if (Has(Fault::kBusWrongCommand)) {
        answer[1] = static_cast<uint8_t>(answer[1] + 1);
        answer.back() = BusChecksum(answer.data(), answer.size() - 1);
    }
    if (Has(Fault::kBusBadChecksum)) {
        answer.back() = TuChecksum(answer.data(), answer.size() - 1);
    }
    ++commands_[frame[1]];
    bus_answer_ = std::move(answer);
    has_bus_answer_ = true;
    bus_answer_at_ = at + static_cast<Clock64>(t_.dali_latency) * kMs;
}

std::vector<uint8_t> BenchModel::BusAnswer(const std::vector<uint8_t>& frame, Clock64 at) {
    const uint8_t letter = frame[1];
    const uint8_t* data = frame.data() + 2;
    const size_t n = frame.size() - 3;
    const size_t length = BusAnswerLength(letter);
    std::vector<uint8_t> answer(length);
    auto plain = [&]() { return BuildBusFrame(letter, nullptr, 0); };
    auto day_of = [&]() { return GetU16(data); };
    auto echo = [&](uint16_t day) {
        const uint16_t shown = Has(Fault::kWrongDayEcho) ? static_cast<uint16_t>(day + 1) : day;
        uint8_t d[2];
        PutU16(d, shown);
        return BuildBusFrame(letter, d, 2);
    };
    switch (letter) {
        case kBusState: {
            if (operator_ && !CoveredAt(at) && cover_at_ < 0 && ++reads_since_power_ >= 2) {
                cover_at_ = at + static_cast<Clock64>(t_.cover_delay) * kMs;
            }
            BusStateInfo s;
            s.type = profile_.type;
            s.version_major = Has(Fault::kOldVersion) ? 3 : profile_.version_major;
            s.version_minor = Has(Fault::kOldVersion) ? 0 : profile_.version_minor;
            s.mode = mode_;
            s.dimm = dimm_;
            s.u = Has(Fault::kULow) ? 195 : (Has(Fault::kUHigh) ? 265 : 228);
            s.i = Current();
            s.p = static_cast<uint16_t>(s.u * s.i / 100);
            s.light = Light(at);
            s.clock = 1767225600u + static_cast<uint32_t>(at / 1000000);
            s.flags = static_cast<uint8_t>((Joined(at) ? kStateJoined : 0) |
                                           (HasAccel() ? kStateAccelFitted : 0) |
                                           (HasGps() ? kStateGpsFitted : 0) |
                                           (Has(Fault::kOvervoltage) ? kStateOvervoltage : 0));
            s.Encode(answer.data());
            return answer;
        }
        case kBusConfig:
            return BuildBusFrame(letter, config_.data(), config_.size());
        case kBusWriteConfig:
            if (n != kConfigSize)
                return {};
            std::copy(data, data + kConfigSize, config_.begin());
            return plain();
        case kBusSetMode:
            if (n != 2)
                return {};
            mode_ = data[0];
            dimm_ = Has(Fault::kRelayStuck) ? 0 : data[1];
            return plain();
        case kBusLoraStats: {
            BusLoraStats s;
            // A weak receiver hears the network near its noise floor.
            s.rssi = Has(Fault::kWeakRssi) ? -115 : -65;
            s.snr = Has(Fault::kWeakRssi) ? -7 : 8;
            s.packets = packets_;
            s.Encode(answer.data());
            return answer;
        }
        case kBusRestart:
            if (n != 1 || data[0] != kBusRestart)
                return {};
            restart_at_ = at;  // rejoins after the join time
            mode_ = BusConfig::Decode(config_.data()).mode;
            dimm_ = 0;
            packets_ = 0;  // the statistics live in the device's RAM
            return plain();
        case kBusSendMessage:
            // A device that has not joined has no network to send to.
            if (Joined(at)) {
                ++packets_;
                ++transmits_;
                if (on_transmit_) {
                    on_transmit_(BusConfig::Decode(config_.data()).sn,
                                 Has(Fault::kWeakUplink) ? -118 : -61, 9.5);
                }
            }
            return plain();
        case kBusReadDay: {
            if (n != 2 || day_of() >= kDays)
                return {};
            const uint16_t day = day_of();
            const uint16_t shown = Has(Fault::kWrongDayEcho) ? static_cast<uint16_t>(day + 1) : day;
            uint8_t d[2 + kDayRecordSize];
            PutU16(d, shown);
            std::copy_n(schedule_.begin() + day * kDayRecordSize, kDayRecordSize, d + 2);
            return BuildBusFrame(letter, d, sizeof d);
        }
        case kBusWriteDay: {
            if (n != 2 + kDayRecordSize || day_of() >= kDays)
                return {};
            std::copy_n(data + 2, kDayRecordSize, schedule_.begin() + day_of() * kDayRecordSize);
            return echo(day_of());
        }
        case kBusReadDays8: {
            if (n != 2 || day_of() >= kDays)
                return {};
            const uint16_t day = day_of();
            const uint16_t shown = Has(Fault::kWrongDayEcho) ? static_cast<uint16_t>(day + 1) : day;
            uint8_t d[2 + kGroupSize];
            PutU16(d, shown);
            for (size_t k = 0; k < kGroupSize; ++k) {
                const size_t at_byte = day * kDayRecordSize + k;
                d[2 + k] = at_byte < schedule_.size() ? schedule_[at_byte] : 0xFF;
            }
            return BuildBusFrame(letter, d, sizeof d);
        }
        case kBusWriteDays8: {
            if (n != 2 + kGroupSize || day_of() > kLastGroupStart)
                return {};
            std::copy_n(data + 2, kGroupSize, schedule_.begin() + day_of() * kDayRecordSize);
            return echo(day_of());
        }
        case kBusFinish:
            if (n != 1 || data[0] != kBusFinish)
                return {};
            ++finishes_;
            return plain();
        case kBusChecksum: {
            const uint32_t crc = Crc32(schedule_.data(), schedule_.size());
            uint8_t d[4];
            PutU32(d, crc);
            return BuildBusFrame(letter, d, 4);
        }
        case kBusPosition: {
            BusPosition p;
            const Clock64 up = at - power_on_at_;
            if (HasAccel() && !Has(Fault::kNoAccel) &&
                up >= static_cast<Clock64>(t_.accel_ready) * kMs) {
                p.accel_present = 1;
                p.x = 1;
                p.y = -2;
                p.z = -64;
                p.t = 24;
            }
            if (HasGps() && !Has(Fault::kNoGpsFix) &&
                up >= static_cast<Clock64>(t_.gps_fix) * kMs) {
                p.gps_valid = 1;
                p.latitude = 55.7558f;
                p.longitude = 37.6173f;
                p.altitude = 156;
            }
            p.Encode(answer.data());
            return answer;
        }
        default:
            return {};
    }
}

size_t BenchModel::ReadyCount(Micros now) {
    std::lock_guard lock(mutex_);
    const Clock64 at = Now(now);
    size_t n = 0;
    for (const auto& [t, b] : out_) {
        if (t > at) {
            break;
        }
        ++n;
    }
    return n;
}

size_t BenchModel::TakeReady(Micros now, uint8_t* out, size_t max) {
    std::lock_guard lock(mutex_);
    const Clock64 at = Now(now);
    size_t n = 0;
    while (n < max && !out_.empty() && out_.front().first <= at) {
        out[n++] = out_.front().second;
        out_.pop_front();
    }
    return n;
}

void BenchModel::PurgeReady(Micros now) {
    std::lock_guard lock(mutex_);
    const Clock64 at = Now(now);
    while (!out_.empty() && out_.front().first <= at) {
        out_.pop_front();
    }
}

BenchModel::Micros BenchModel::UntilNextByte(Micros now) {
    std::lock_guard lock(mutex_);
    const Clock64 at = Now(now);
    if (out_.empty()) {
        return -1;
    }
    return std::max<Clock64>(0, out_.front().first - at);
}

void BenchModel::Press(Micros now) {
    std::lock_guard lock(mutex_);
    press_until_ = Now(now) + static_cast<Clock64>(t_.press_length) * kMs;
}

void BenchModel::Cover(bool covered) {
    std::lock_guard lock(mutex_);
    covered_ = covered;
    if (!covered) {
        cover_at_ = -1;
    }
}

void BenchModel::SetOperator(bool on) {
    std::lock_guard lock(mutex_);
    operator_ = on;
}

void BenchModel::SetButtonEvery(uint32_t period_ms, Micros now) {
    std::lock_guard lock(mutex_);
    button_every_ms_ = period_ms;
    button_origin_ = Now(now);
}

void BenchModel::SetFault(Fault fault, bool on) {
    std::lock_guard lock(mutex_);
    faults_.set(static_cast<size_t>(fault), on);
}

bool BenchModel::SetFault(std::string_view name, bool on) {
    const std::optional<Fault> fault = FaultNamed(name);
    if (fault) {
        SetFault(*fault, on);
    }
    return fault.has_value();
}

void BenchModel::ClearFaults() {
    std::lock_guard lock(mutex_);
    faults_.reset();
}

void BenchModel::SetTransmitHandler(std::function<void(uint32_t, int, double)> handler) {
    std::lock_guard lock(mutex_);
    on_transmit_ = std::move(handler);
}

bool BenchModel::RelayOn() {
    std::lock_guard lock(mutex_);
    return relay_;
}

uint8_t BenchModel::RedLed() {
    std::lock_guard lock(mutex_);
    return red_;
}

uint8_t BenchModel::GreenLed() {
    std::lock_guard lock(mutex_);
    return green_;
}

bool BenchModel::Covered() {
    std::lock_guard lock(mutex_);
    return CoveredAt(now_us_);
}

BusConfig BenchModel::Config() {
    std::lock_guard lock(mutex_);
    return BusConfig::Decode(config_.data());
}

void BenchModel::SetConfig(const BusConfig& config) {
    std::lock_guard lock(mutex_);
    config.Encode(config_.data());
}

void BenchModel::PutInNewDevice() {
    std::lock_guard lock(mutex_);
    BusConfig config = BusConfig::Decode(config_.data());
    config.sn = 0;
    config.Encode(config_.data());
    schedule_.fill(0xFF);
}

std::array<uint8_t, kDays * kDayRecordSize> BenchModel::Schedule() {
    std::lock_guard lock(mutex_);
    return schedule_;
}

uint32_t BenchModel::ScheduleChecksum() {
    std::lock_guard lock(mutex_);
    return Crc32(schedule_.data(), schedule_.size());
}

int BenchModel::FinishCount() {
    std::lock_guard lock(mutex_);
    return finishes_;
}

int BenchModel::CommandCount(uint8_t letter) {
    std::lock_guard lock(mutex_);
    return commands_[letter];
}

int BenchModel::TransmitCount() {
    std::lock_guard lock(mutex_);
    return transmits_;
}

uint32_t BenchModel::Crc32(const uint8_t* data, size_t count) {
    uint32_t crc = 0xFFFFFFFFu;
    for (size_t i = 0; i < count; ++i) {
        crc ^= data[i];
        for (int k = 0; k < 8; ++k) {
            crc = (crc >> 1) ^ (0xEDB88320u & (0u - (crc & 1u)));
        }
    }
    return ~crc;
}

}  // namespace sim
