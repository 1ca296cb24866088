// The automatic test: the runner and steps 0-5 (the hardware checks).
#include <string>

#include "engine/bus_tu_thread.h"

namespace engine {

using tulink::BusDevice;

namespace {
// Runs the automatic test through RunStep and holds steps 0 to 5, which check the hardware. Every
// step reports through StepPass or StepFail, and a false return ends the run. The hardware steps
// check the test unit supply and the device state and config, the light level with and without a
// cover, the mains voltage, the idle and load current, U10 in MOSO mode at dim 255, 128 and 1, and
// U10 in PHILIPS mode at 128. Values pass between steps in fields: Step0Board loads sn for the
// serial steps and Step2Voltage leaves i0 for Step3Current. EndTest lights the LEDs by verdict and
// opens the relay.
constexpr uint32_t kWait = 2000;  // answer wait of every BUS command
std::string Num(long v) {
    return std::to_string(v);
}
}  // namespace

// step_index must be a valid index into test_result.text. RunTest sets it before each step. The
// result is true in every case, so steps return it directly.
bool TBusTuThread::StepPass(const std::string& text) {
    test_result.text[static_cast<size_t>(step_index)] = text;
    step_text = text;
    Notify(&BusTuEvents::OnStepPassed);
    return true;
}

// The result is false in every case, so a step can return it directly.
bool TBusTuThread::StepFail(const std::string& text) {
    // A step ended by a stop request reports nothing of its own.
    if (StopRequested()) {
        return false;
    }
    step_text = text;
    // A command the test unit left unanswered: the device was not reached.
    failure_kind = tu_.TuFault() ? FailureKind::TestUnit : FailureKind::Device;
    Notify(&BusTuEvents::OnStepFailed);
    return false;
}

void TBusTuThread::RunTest() {
    test_result.Clear();
    // Device is the default kind until a StepFail in this run sets it from the test unit fault
    // state.
    failure_kind = FailureKind::Device;
    abort = false;
    test_start_tick = clock_.Tick();
    LogLine("НАЧАЛО ТЕСТА");
    // Cleared so the serial steps never see the previous device's number before Step0Board loads
    // the new one.
    sn = 0;
    tu_.TuRedLed(1);
    tu_.TuGreenLed(1);

    bool stopped = false;
    bool failed = false;
    for (int k = 0; k < kStepCount; ++k) {
        step_index = k;
        step_text.clear();
        Notify(&BusTuEvents::OnStepRunning);
        if (!RunStep(k)) {
            failed = true;
            break;
        }
        // A stop after a passing step also ends the run, and it is reported below as failed with
        // no step named.
        if (StopRequested()) {
            stopped = true;
            break;
        }
    }
    if (!failed && !stopped) {
        EndTest(RunEnd::Passed);
        test_end_tick = clock_.Tick();
        Notify(&BusTuEvents::OnTestPassed);
        ActionText("ОK...\nДлительность: " +
                   Num(base::Elapsed(test_start_tick, test_end_tick) / 1000) + " c");
        return;
    }
    // A failure under a stop falls through to the stopped path. A test unit fault gives NoVerdict
    // rather than Failed.
    if (failed) {
        ActionText("Ошибка...");
        if (!StopRequested()) {
            EndTest(failure_kind == FailureKind::TestUnit ? RunEnd::NoVerdict : RunEnd::Failed);
            return;
        }
    }
    // A step index of -1 names no step in the failure notice of a stopped run.
    step_index = -1;
    step_text.clear();
    Notify(&BusTuEvents::OnStepFailed);
    EndTest(RunEnd::Failed);
}

bool TBusTuThread::RunStep(int k) {
    switch (k) {
        case 0:
            return Step0Board();
        case 1:
            return Step1Light();
        case 2:
            return Step2Voltage();
        case 3:
            return Step3Current();
        case 4:
            return Step4Moso();
        case 5:
            return Step5Philips();
        case 6:
            return Step6GetSerial();
        case 7:
            return Step7WriteSerial();
        case 8:
            return Step8Join();
        case 9:
            return Step9Receiver();
        case 10:
            return Step10Transmitter();
        case 11:
            return Step11Accelerometer();
        // Any index past 11 runs the GPS step.
        default:
            return Step12Gps();
    }
}

void TBusTuThread::EndTest(RunEnd end) {
    LogLine("ЗАВЕРШЕНИЕ ТЕСТА");
    // On the way out of the program these commands would be written and then
    // flushed from the port unsent, leaving the device powered: they wait for
    // their answers (each bounded by the reply time-out) even then.
    switching_off_ = true;
    // Red is on only for Failed and green only for Passed, so NoVerdict leaves both off.
    tu_.TuRedLed(end == RunEnd::Failed ? 1 : 0);
    tu_.TuGreenLed(end == RunEnd::Passed ? 1 : 0);
    tu_.TuRelay(0);
    switching_off_ = false;
}

bool TBusTuThread::Step0Board() {
    ActionText("");
    sn_obtained = false;
    // A failed relay command means the test unit did not answer command L, and the device is not
    // queried.
    if (!tu_.TuRelay(1)) {
        return StepFail("ТУ не отвечает на команду L ...");
    }
    if (!Delay(500)) {
        return false;
    }
    if (!tu_.TuStatus()) {
        return StepFail("ТУ не отвечает на команду S ...");
    }
    const uint16_t u220 = tu_.Status().u220;
    // A mains reading below 180 from the test unit fails the step before the device is queried.
    if (u220 < 180) {
        return StepFail("Пониженное напряжение питания U220=" + Num(u220));
    }
    bool got_state = false;
    // Up to three direct BusGetState calls, stopping at the first success.
    for (int attempt = 0; attempt < 3 && !got_state; ++attempt) {
        got_state = bus_.BusGetState(kWait);
    }
    if (!got_state) {
        return StepFail("Не удалось получить состояние БУС ...");
    }
    if (!bus_.Retry(&BusDevice::BusGetConfig, kWait)) {
        return StepFail("Не удалось получить конфигурацию БУС ...");
    }
    // The S/N stored on the device; a non-zero value makes Step6GetSerial skip the server.
    sn = static_cast<int32_t>(bus_.Config().sn);
    if (!bus_.Retry(&BusDevice::BusSetMode, kWait, tulink::kModeManual, 0)) {
        return StepFail("Не удалось установить режим БУС ...");
    }
    return StepPass("S/N: " + Num(sn.load()));
}

bool TBusTuThread::Step1Light() {
    ActionText("");
    if (!bus_.Retry(&BusDevice::BusGetState, kWait)) {
        return StepFail("Не удалось получить состояние БУС ...");
    }
    const int l1 = bus_.State().light;
    if (l1 < settings.lev1_min) {
        return StepFail("Слишком низкий уровень освещённости: " + Num(l1) +
                        " (min=" + Num(settings.lev1_min) + ")");
    }
    if (l1 > settings.lev1_max) {
        return StepFail("Слишком высокий уровень освещённости: " + Num(l1) +
                        " (max=" + Num(settings.lev1_max) + ")");
    }
    ActionText("Пожалуйста,\nпроверьте мигание светодиода и закройте БУС непрозрачной крышкой!");
    int l2 = 0;
    const uint32_t start = clock_.Tick();
    // Gives the operator up to 60 s to fit the cover. The light is polled every 100 ms and the
    // loop stops once it is within the lev2 limits; on timeout the last reading is judged below.
    while (!base::TimedOut(start, clock_.Tick(), 60000)) {
        if (!Delay(100)) {
            return false;
        }
        if (!bus_.Retry(&BusDevice::BusGetState, kWait)) {
            return StepFail("Не удалось получить состояние БУС ...");
        }
        l2 = bus_.State().light;
        if (l2 >= settings.lev2_min && l2 <= settings.lev2_max) {
            break;
        }
    }
    ActionText("");
    if (l2 < settings.lev2_min) {
        return StepFail("Слишком низкий уровень освещённости с крышкой: " + Num(l2) +
                        " (min=" + Num(settings.lev2_min) + ")");
    }
    if (l2 > settings.lev2_max) {
        return StepFail("Слишком высокий уровень освещённости с крышкой: " + Num(l2) +
                        " (max=" + Num(settings.lev2_max) + ")");
    }
    return StepPass("Освещённость: " + Num(l1) + "," + Num(l2));
}

bool TBusTuThread::Step2Voltage() {
    ActionText("Измерение ~U230 ...");
    tu_.TuRedLed(2);
    tu_.TuGreenLed(2);
    if (!bus_.Retry(&BusDevice::BusGetState, kWait)) {
        return StepFail("Не удалось получить состояние БУС ...");
    }
    const tulink::BusStateInfo s = bus_.State();
    if (s.u < settings.u_min) {
        return StepFail("БУС определил слишком низкое напряжения U220=" + Num(s.u));
    }
    if (s.u > settings.u_max) {
        return StepFail("БУС определил слишком высокое напряжения U220=" + Num(s.u));
    }
    if ((s.flags & tulink::kStateOvervoltage) != 0) {
        return StepFail("Слишком высокое напряжение питания БУС: U220=" + Num(s.u));
    }
    // The idle current, read while Step0Board's mode 0 still holds. Step3Current checks it.
    i0 = s.i;
    return StepPass("Напряжение: " + Num(s.u) + " В");
}

bool TBusTuThread::Step3Current() {
    ActionText("Включение реле БУС ...");
    if (!Delay(500)) {
        return false;
    }
    // Dim 255 is the relay-on setting; 2 s pass before the load current is read.
    if (!bus_.Retry(&BusDevice::BusSetMode, kWait, tulink::kModeManual, 255)) {
        return StepFail("Не удалось установить режим БУС ...");
    }
    if (!Delay(2000)) {
        return false;
    }
    ActionText("Измерение тока БУС ...");
    if (!bus_.Retry(&BusDevice::BusGetState, kWait)) {
        return StepFail("Не удалось получить состояние БУС ...");
    }
    const tulink::BusStateInfo s = bus_.State();
    // The state must echo dim 255; otherwise the relay counts as not switched on.
    if (s.dimm != 255) {
        return StepFail("Не удалось включить реле БУС ...");
    }
    if (i0 < settings.i0_min) {
        return StepFail("БУС определил слишком низкий ток покоя I0=" + Num(i0));
    }
    if (i0 > settings.i0_max) {
        return StepFail("БУС определил слишком высокий ток покоя I0=" + Num(i0));
    }
    i = s.i;
    if (i < settings.i_min) {
        return StepFail("БУС определил слишком низкий номинальный ток I=" + Num(i));
    }
    if (i > settings.i_max) {
        return StepFail("БУС определил слишком высокий номинальный ток I=" + Num(i));
    }
    return StepPass("Ток: " + Num(i0) + " мА, " + Num(i) + " мА");
}

// Waits 4 s, reads U10 from the test unit and checks it against min..max, with suffix naming the
// dim level. The value is filled in even when it is out of range.
bool TBusTuThread::MeasureU10(const std::string& suffix, uint16_t min, uint16_t max,
                              uint16_t& value) {
    if (!Delay(4000)) {
        return false;
    }
    if (!tu_.TuStatus()) {
        return StepFail("ТУ не отвечает на команду S ...");
    }
    value = tu_.Status().u10;
    if (value < min) {
        return StepFail("Пониженное напряжение U10=" + Num(value) + suffix);
    }
    if (value > max) {
        return StepFail("Повышенное напряжение U10=" + Num(value) + suffix);
    }
    return true;
}

bool TBusTuThread::Step4Moso() {
    tulink::BusConfig config = bus_.Config();
    // Only a config with PHILIPS set is rewritten as MOSO, with 4 s to settle.
    if ((config.flags & tulink::kConfigPhilips) != 0) {
        ActionText("Установка MOSO ...");
        config.flags &= static_cast<uint8_t>(~tulink::kConfigPhilips);
        config.Encode(bus_.config_record.data());
        if (!bus_.Retry(&BusDevice::BusWriteConfig, kWait)) {
            return StepFail("Не удалось записать конфигурацию в БУС ...");
        }
        if (!Delay(4000)) {
            return false;
        }
    }
    struct Level {
        uint8_t dimm;
        uint16_t min, max;
    };
    const Level levels[3] = {{255, settings.moso255_min, settings.moso255_max},
                             {128, settings.moso128_min, settings.moso128_max},
                             {1, settings.moso1_min, settings.moso1_max}};
    uint16_t values[3] = {};
    for (int k = 0; k < 3; ++k) {
        const std::string dimm = Num(levels[k].dimm);
        ActionText("Проверка U10 (DIMM=" + dimm + ") ...");
        // Dim 255 is still set from Step3Current, so only 128 and 1 are commanded here.
        if (k > 0 &&
            !bus_.Retry(&BusDevice::BusSetMode, kWait, tulink::kModeManual, levels[k].dimm)) {
            return StepFail("Не удалось установить режим БУС ...");
        }
        if (!MeasureU10(" (DIMM=" + dimm + ")", levels[k].min, levels[k].max, values[k])) {
            return false;
        }
    }
    return StepPass("U10: " + Num(values[0]) + "," + Num(values[1]) + "," + Num(values[2]));
}

bool TBusTuThread::Step5Philips() {
    ActionText("Установка PHILIPS ...");
    tulink::BusConfig config = bus_.Config();
    config.flags |= tulink::kConfigPhilips;
    config.Encode(bus_.config_record.data());
    if (!bus_.Retry(&BusDevice::BusWriteConfig, kWait)) {
        return StepFail("Не удалось записать конфигурацию в БУС ...");
    }
    if (!bus_.Retry(&BusDevice::BusSetMode, kWait, tulink::kModeManual, 128)) {
        return StepFail("Не удалось установить режим БУС ...");
    }
    if (!Delay(4000)) {
        return false;
    }
    if (!tu_.TuStatus()) {
        return StepFail("ТУ не отвечает на команду S ...");
    }
    // The reading is judged only after the device is back in MOSO with the relay off, so an
    // out-of-range value still leaves the device restored.
    const uint16_t v = tu_.Status().u10;
    ActionText("Установка MOSO ...");
    config.flags &= static_cast<uint8_t>(~tulink::kConfigPhilips);
    config.Encode(bus_.config_record.data());
    if (!bus_.Retry(&BusDevice::BusWriteConfig, kWait)) {
        return StepFail("Не удалось записать конфигурацию в БУС ...");
    }
    if (!Delay(500)) {
        return false;
    }
    ActionText("Выключение реле ...");
    if (!bus_.Retry(&BusDevice::BusSetMode, kWait, tulink::kModeManual, 0)) {
        return StepFail("Не удалось установить режим БУС ...");
    }
    if (!Delay(500)) {
        return false;
    }
    if (v < settings.philips128_min) {
        return StepFail("Пониженное напряжение U10=" + Num(v) + " (DIMM=128)");
    }
    if (v > settings.philips128_max) {
        return StepFail("Повышенное напряжение U10=" + Num(v) + " (DIMM=128)");
    }
    return StepPass("U10: " + Num(v));
}

}  // namespace engine
