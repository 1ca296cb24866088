// The automatic test, steps 6-12: serial number, LoRaWAN, accelerometer, GPS.
#include <algorithm>
#include <climits>
#include <clocale>
#include <cmath>
#include <cstdio>
#include <string>

#include "config/settings_catalog.h"
#include "engine/bus_tu_thread.h"

namespace engine {

using tulink::BusDevice;

namespace {

// Steps 6 to 12 of the automatic test each report through StepPass or StepFail and return false to
// end the run; a false from Delay or a stop ends a step with no report of its own. Steps 6 and 7
// share sn and sn_obtained: step 6 asks the serial-number server only when the device came with
// S/N 0, and step 7 writes the new number into the device config and restarts it only if step 6
// obtained one. Steps 8 to 10 poll the join flag, read the receiver statistics and wait for an
// uplink to reach the base station. Steps 11 and 12 poll the position record through PollPosition
// until a flag appears or five minutes pass.
constexpr uint32_t kWait = 2000;
// Five minutes in milliseconds. It bounds the uplink wait and each position poll.
constexpr uint32_t kLongWait = 300000;

std::string Num(long v) {
    return std::to_string(v);
}

// The serial number at the start of the text: decimal digits whose value is
// 1..2147483647 (what the worker's S/N holds). False when the text starts
// otherwise or the number does not fit: a wrapped sum could repeat a number
// already given to another device.
bool LeadingSerialNumber(const std::string& text, int32_t& value) {
    constexpr uint32_t kMax = INT32_MAX;
    uint32_t v = 0;
    size_t k = 0;
    for (; k < text.size() && text[k] >= '0' && text[k] <= '9'; ++k) {
        const uint32_t digit = static_cast<uint32_t>(text[k] - '0');
        // Checked before multiplying so v*10+digit never passes INT32_MAX. For example,
        // v=214748364 with digit 8 meets (2147483647-8)/10 = 214748363 and fails, while digit 7
        // passes and gives 2147483647.
        if (v > (kMax - digit) / 10u) {
            return false;
        }
        v = v * 10u + digit;
    }
    // The value is written even when false is returned. It is 0 when no digit leads, so callers
    // must test the result and not the value.
    value = static_cast<int32_t>(v);
    return k > 0 && v > 0;
}

// "0.00" with the system's decimal separator.
std::string TwoDecimals(double v) {
    char buf[64];
    std::snprintf(buf, sizeof buf, "%.2f", v);
    // The first '.' is replaced by the locale's decimal-point string, which may be longer than one
    // character; with no '.' or an empty point the text stays as printed.
    const char* point = std::localeconv()->decimal_point;
    std::string s = buf;
    const size_t dot = s.find('.');
    if (dot != std::string::npos && point != nullptr && point[0] != '\0') {
        s.replace(dot, 1, point);
    }
    return s;
}

}  // namespace

// The step passes without work when the device already holds a non-zero S/N (loaded in Step0Board)
// or no server is set. With sn_obtained false, Step7WriteSerial then passes without writing.
bool TBusTuThread::Step6GetSerial() {
    if (sn.load() != 0) {
        sn_obtained = false;
        return StepPass("Не требуется");
    }
    if (!settings.use_ser_num_server) {
        sn_obtained = false;
        return StepPass("Нет сервера");
    }
    ActionText("Получение S/N ...");
    // Clamped as the settings dialog clamps them: a file edited by hand may
    // hold anything.
    const int count = config::settings::SerNumAtt.Clamp(sn_attempts);
    const uint32_t timeout =
        static_cast<uint32_t>(config::settings::SerNumTimeout.Clamp(sn_timeout_s)) * 1000u;
    // This is the text reported if every attempt fails. It stays this way when serial_numbers is
    // unset or yields no request on every attempt.
    std::string error = "Сервер серийных номеров не задан";
    int attempt = 0;
    bool obtained = false;
    // The value of attempt outlives the loop. After the break it names the successful try, so
    // count 3 with success on the second reports "Попытка: 2".
    for (attempt = 1; attempt <= count; ++attempt) {
        // A new request object is made for each attempt and dropped at the end of that pass.
        std::unique_ptr<SerialNumberRequest> request = serial_numbers ? serial_numbers() : nullptr;
        if (request) {
            if (request->Request(settings.fio, tu_.Identity().stand, timeout)) {
                int32_t number = 0;
                // An answer without a number that fits is no serial number: a
                // device must not leave the line as "passed" without one.
                if (LeadingSerialNumber(request->AnswerLine(), number)) {
                    sn = number;
                    obtained = true;
                    break;
                }
                error = "Неверный ответ сервера серийных номеров: " + request->AnswerLine();
            } else {
                error = request->ErrorText();
            }
        }
        // A 50 ms pause follows each failed attempt, and a false from Delay ends the test with no
        // report.
        if (!Delay(50)) {
            return false;
        }
    }
    if (!obtained) {
        return StepFail(error);
    }
    // Set only here, so Step7WriteSerial writes a number only when the server gave one in this
    // run.
    sn_obtained = true;
    if (!Delay(200)) {
        return false;
    }
    return StepPass("S/N: " + Num(sn.load()) + " Попытка: " + Num(attempt));
}

bool TBusTuThread::Step7WriteSerial() {
    if (!sn_obtained) {
        return StepPass("Не требуется");
    }
    ActionText("Запись S/N ...");
    // The current config is copied and given the new S/N. It is then encoded into config_record
    // before BusWriteConfig is issued; the restart and the 3 s pause follow that write.
    tulink::BusConfig config = bus_.Config();
    config.sn = static_cast<uint32_t>(sn.load());
    config.Encode(bus_.config_record.data());
    if (!bus_.Retry(&BusDevice::BusWriteConfig, kWait)) {
        return StepFail("Не удалось записать конфигурацию в БУС ...");
    }
    if (!bus_.Retry(&BusDevice::BusRestart, kWait)) {
        return StepFail("Не удалось перезапустить БУС ...");
    }
    if (!Delay(3000)) {
        return false;
    }
    return StepPass("S/N: " + Num(sn.load()));
}

bool TBusTuThread::Step8Join() {
    ActionText("Регистрация в сети LoRaWan ...");
    const uint32_t start = clock_.Tick();
    // Seconds are turned into milliseconds. A negative setting is raised to 0 so the cast to
    // unsigned cannot wrap into a huge bound.
    const uint32_t timeout = static_cast<uint32_t>(std::max(settings.join_timeout, 0)) * 1000u;
    while (true) {
        if (base::TimedOut(start, clock_.Tick(), timeout)) {
            return StepFail("Не удалось зарегистрироваться в сети LoRaWan ...");
        }
        if (!Delay(500)) {
            return false;
        }
        // The timeout is tested before each 500 ms pause, so the last state read can come slightly
        // after the bound.
        if (!bus_.Retry(&BusDevice::BusGetState, kWait)) {
            return StepFail("Не удалось получить состояние БУС ...");
        }
        if ((bus_.State().flags & tulink::kStateJoined) != 0) {
            break;
        }
    }
    return StepPass("Успешно");
}

bool TBusTuThread::Step9Receiver() {
    ActionText("Проверка приёмника LoRa ...");
    if (!bus_.Retry(&BusDevice::BusGetLoraStats, kWait)) {
        return StepFail("Не удалось прочитать LoRa статистику из БУС ...");
    }
    const tulink::BusLoraStats s = bus_.LoraStats();
    // Only the device's own receive RSSI is held to a limit. SNR is just reported.
    if (s.rssi < settings.rssi_rx_min) {
        return StepFail("Низкий уровень RSSI приёмника rssi=" + Num(s.rssi) + " дБ");
    }
    return StepPass("RSSI=" + Num(s.rssi) + ",SNR=" + Num(s.snr));
}

bool TBusTuThread::Step10Transmitter() {
    ActionText("Проверка передатчика LoRa ...");
    // Cleared before sending so an uplink flag left from an earlier run cannot pass this one. The
    // release store pairs with the acquire loads below.
    uplink_received.store(false, std::memory_order_release);
    if (!bus_.Retry(&BusDevice::BusSendLoraMessage, kWait)) {
        return StepFail("Ошибка команды БУС послать LoRa сообщение...");
    }
    const uint32_t start = clock_.Tick();
    // This is a snapshot of the MQTT session count taken after the send. The wait predicate
    // compares against it to spot a new session.
    uint32_t sessions = mqtt_sessions_.load();
    // Ends early on the uplink (its hand-over raises the wake signal), a stop,
    // or a new MQTT session: the device is asked again then, within the same
    // bound, because an uplink sent while the session was down never comes.
    while (!base::WaitUnlessStopped(clock_, start, kLongWait, wake_, [this, &sessions] {
        return uplink_received.load(std::memory_order_acquire) || StopRequested() ||
               mqtt_sessions_.load() != sessions;
    })) {
        // A wait that ends with neither an uplink nor a stop is taken as a new session. The
        // snapshot is refreshed and the message is sent again.
        if (uplink_received.load(std::memory_order_acquire) || StopRequested()) {
            break;
        }
        sessions = mqtt_sessions_.load();
        LogLine("Сессия MQTT восстановлена: повторная передача LoRa");
        if (!bus_.Retry(&BusDevice::BusSendLoraMessage, kWait)) {
            return StepFail("Ошибка команды БУС послать LoRa сообщение...");
        }
    }
    // With no uplink, a stop ends the test silently; with no uplink and no stop, the step fails.
    const bool received = uplink_received.load(std::memory_order_acquire);
    if (!received && StopRequested()) {
        return false;
    }
    if (!received) {
        return StepFail("LoRa сообщения от БУС не приняты базовой станцией...");
    }
    const int rssi = uplink_rssi.load(std::memory_order_relaxed);
    const double snr = uplink_snr.load(std::memory_order_relaxed);
    // The RSSI is the value the base station measured for this device's uplink, held to
    // rssi_tx_min.
    if (rssi < settings.rssi_tx_min) {
        return StepFail("Низкий уровень RSSI приёмника LBS rssi=" + Num(rssi) + " дБ");
    }
    // SNR is cut toward zero for display: 5.9 shows as 5 and -7.8 as -7.
    return StepPass("RSSI=" + Num(rssi) + ",SNR=" + Num(static_cast<long>(std::trunc(snr))));
}

// Reads only the last state fetched, with no new command. Steps 11 and 12 pass untested when this
// is false.
bool TBusTuThread::VersionCheck() {
    return bus_.State().ReportsPosition();
}

// Reads the position every 100 ms for up to kLongWait and hands ready() the record and whole
// seconds since start. Ended tells the caller to return false at once: either Delay was cut short,
// or a read failed and StepFail has already reported it.
TBusTuThread::PollResult TBusTuThread::PollPosition(
    const std::string& error,
    const std::function<bool(const tulink::BusPosition&, uint32_t)>& ready) {
    // Cleared before polling so no record left from an earlier step stays in the buffer.
    bus_.position_record.fill(0);
    const uint32_t start = clock_.Tick();
    while (!base::TimedOut(start, clock_.Tick(), kLongWait)) {
        if (!Delay(100)) {
            return PollResult::Ended;
        }
        if (!bus_.Retry(&BusDevice::BusGetPosition, kWait)) {
            StepFail(error);
            return PollResult::Ended;
        }
        // Elapsed milliseconds become whole seconds, so 2500 ms is passed as 2.
        if (ready(bus_.Position(), base::Elapsed(start, clock_.Tick()) / 1000)) {
            return PollResult::Ready;
        }
    }
    return PollResult::TimeUp;
}

bool TBusTuThread::Step11Accelerometer() {
    ActionText("Проверка акселерометра ...");
    if (!settings.accel_test) {
        return StepPass("Не требуется");
    }
    if (!VersionCheck()) {
        const tulink::BusStateInfo s = bus_.State();
        return StepPass("Версия " + Num(s.version_major) + "." + Num(s.version_minor) +
                        " без аксел.");
    }
    const PollResult r =
        PollPosition("Ошибка команды 'Чтение акселерометра'...",
                     [](const tulink::BusPosition& p, uint32_t) { return p.accel_present != 0; });
    if (r == PollResult::Ended) {
        return false;
    }
    if (r == PollResult::Ready) {
        const tulink::BusPosition p = bus_.Position();
        return StepPass("Акс: X=" + Num(p.x) + " Y=" + Num(p.y) + " Z=" + Num(p.z));
    }
    // TimeUp: no accelerometer was reported within five minutes.
    return StepFail("Акселерометр неисправен...");
}

bool TBusTuThread::Step12Gps() {
    ActionText("Проверка GPS приёмника ...");
    if (!settings.gps_test) {
        return StepPass("Не требуется");
    }
    if (!VersionCheck()) {
        const tulink::BusStateInfo s = bus_.State();
        return StepPass("Версия " + Num(s.version_major) + "." + Num(s.version_minor) + " без GPS");
    }
    // Holds the last elapsed seconds the predicate saw, for the pass text.
    uint32_t seconds = 0;
    const PollResult r = PollPosition("Ошибка команды 'Чтение GPS'...",
                                      [this, &seconds](const tulink::BusPosition& p, uint32_t s) {
                                          seconds = s;
                                          // Each poll puts the seconds so far into the running
                                          // step text and notifies, so the wait shows its
                                          // progress.
                                          step_text = Num(s) + " сек";
                                          Notify(&BusTuEvents::OnStepRunning);
                                          return p.gps_valid != 0;
                                      });
    if (r == PollResult::Ended) {
        return false;
    }
    if (r == PollResult::Ready) {
        const tulink::BusPosition p = bus_.Position();
        // For example, a latitude of 55.751, a longitude of 37.618 and 42 s give "Ш:55.75 Д:37.62
        // 42c".
        return StepPass("Ш:" + TwoDecimals(p.latitude) + " Д:" + TwoDecimals(p.longitude) + " " +
                        Num(seconds) + "c");
    }
    return StepFail("GPS приемник неисправен...");
}

}  // namespace engine
