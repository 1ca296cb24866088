/*
 * Drives the automatic test of TBusTuThread through a Rig that connects the thread to a simulated
 * device and test unit (model), a serial-number server (server), a virtual clock and an event
 * recorder. Faults are switched on in the model and settings are changed on the thread. Event
 * hooks react to named events such as "running N", "action ..." or "failed ..." while a run goes
 * on. Each test then checks the per-step outcome lines, which read "passed N text" or "failed N
 * text", along with the LEDs, the relay, the stored serial number, the server calls and the
 * failure kind.
 */
#include <gtest/gtest.h>

#include "engine/bus_tu_thread.h"
#include "rig.h"
#include "tab_logic/test_verdict.h"

namespace engine {
namespace {

using testing_support::Rig;
using Lines = std::vector<std::string>;

// Both optional checks are enabled so that all 13 steps, 0 to 12, run.
TEST(AutoTestTest, NewDevicePassesAllThirteenSteps) {
    Rig rig;
    rig.thread->settings.accel_test = true;
    rig.thread->settings.gps_test = true;
    rig.thread->settings.fio = "Иванов И.И.";
    // RunTest is also true for the failing runs below, so the verdict is read from the outcomes,
    // not from this result.
    ASSERT_TRUE(rig.RunTest());

    std::vector<std::string> outcomes = rig.Outcomes();
    // On failure, all events are printed to show which step is missing.
    ASSERT_EQ(outcomes.size(), 13u) << ::testing::PrintToString(rig.events.Events());
    // The GPS step's seconds depend on the fix time; checked apart.
    ASSERT_EQ(outcomes[12].rfind("passed 12 Ш:55.76 Д:37.62 ", 0), 0u) << outcomes[12];
    // The GPS line has already been checked by its prefix and is removed so the rest can be
    // compared exactly.
    outcomes.pop_back();
    const Lines expected = {
        "passed 0 S/N: 0",
        "passed 1 Освещённость: 200,10",
        "passed 2 Напряжение: 228 В",
        "passed 3 Ток: 20 мА, 95 мА",
        "passed 4 U10: 4093,1750,1140",
        "passed 5 U10: 3530",
        "passed 6 S/N: 12345 Попытка: 1",
        "passed 7 S/N: 12345",
        "passed 8 Успешно",
        "passed 9 RSSI=-65,SNR=8",
        "passed 10 RSSI=-61,SNR=9",
        "passed 11 Акс: X=1 Y=-2 Z=-64",
    };
    EXPECT_EQ(outcomes, expected);

    // Every step reports running first, in order.
    const Lines running = rig.events.With("running ");
    // Only steps 0 to 11 are checked, and the list is read by index, so a missing or reordered
    // event fails here.
    for (int k = 0; k < 12; ++k) {
        EXPECT_EQ(running.at(static_cast<size_t>(k)), "running " + std::to_string(k));
    }
    // The pass event carries the device's new serial number.
    EXPECT_TRUE(rig.events.Saw("test passed 12345"));
    const Lines actions = rig.events.With("action ОK...\nДлительность: ");
    ASSERT_EQ(actions.size(), 1u);
    // The duration uses the thread's own start and end ticks on the virtual clock.
    const uint32_t duration = base::Elapsed(rig.thread->test_start_tick, rig.thread->test_end_tick);
    // The duration is shown in whole seconds by integer division, so for example 23456 ms shows as
    // 23.
    EXPECT_EQ(actions[0], "action ОK...\nДлительность: " + std::to_string(duration / 1000) + " c");
    EXPECT_GT(duration, 20000u) << "the steps' own waits alone take over 20 s";

    // The verdict in the test unit: green on, red off, the device unpowered.
    EXPECT_EQ(rig.model.GreenLed(), 1);
    EXPECT_EQ(rig.model.RedLed(), 0);
    EXPECT_FALSE(rig.model.RelayOn());
    // What the device keeps: its new serial number and the MOSO interface.
    EXPECT_EQ(rig.model.Config().sn, 12345u);
    EXPECT_EQ(rig.model.Config().flags & tulink::kConfigPhilips, 0);
    // There is one server call. It carries the operator name set above, the stand number and 5000
    // ms, which is 5 s at 1000 ms per second, the same scaling the clamp test below shows.
    EXPECT_EQ(rig.server.calls, 1);
    EXPECT_EQ(rig.server.fio, "Иванов И.И.");
    EXPECT_EQ(rig.server.stand, 7);
    EXPECT_EQ(rig.server.timeout, 5000u);
    // test_result.text keeps each step's text without the "passed" and step-number prefix.
    EXPECT_EQ(rig.thread->test_result.text[3], "Ток: 20 мА, 95 мА");
    const auto debug = rig.events.With("debug ");
    // The first debug line marks the start of the test.
    EXPECT_EQ(debug.front(), "debug НАЧАЛО ТЕСТА");
}

TEST(AutoTestTest, EachStepFailsWithItsMessage) {
    struct Case {
        const char* name;
        std::vector<sim::Fault> faults;
        std::function<void(Rig&)> setup;
        int step;
        std::string message;
    };
    // Used by the cases that need only the fault.
    const auto none = [](Rig&) {};
    // The expected messages show the measured value and the limit it broke. For example, raising
    // lev1_min to 201 is above the model's 200. An operator who never covers leaves the covered
    // level at 200, against the default maximum of 32.
    const std::vector<Case> cases = {
        {"mains low at the test unit",
         {sim::Fault::kU220Low},
         none,
         0,
         "Пониженное напряжение питания U220=170"},
        {"device silent",
         {sim::Fault::kDaliNoAnswer},
         none,
         0,
         "Не удалось получить состояние БУС ..."},
        {"device answers another command",
         {sim::Fault::kBusWrongCommand},
         none,
         0,
         "Не удалось получить состояние БУС ..."},
        {"light too low",
         {sim::Fault::kLightLow},
         none,
         1,
         "Слишком низкий уровень освещённости: 100 (min=128)"},
        {"light threshold",
         {},
         [](Rig& r) { r.thread->settings.lev1_min = 201; },
         1,
         "Слишком низкий уровень освещённости: 200 (min=201)"},
        {"light upper threshold",
         {},
         [](Rig& r) { r.thread->settings.lev1_max = 199; },
         1,
         "Слишком высокий уровень освещённости: 200 (max=199)"},
        {"cover lets light through",
         {sim::Fault::kLightCoveredHigh},
         none,
         1,
         "Слишком высокий уровень освещённости с крышкой: 60 (max=32)"},
        {"operator never covers",
         {},
         [](Rig& r) { r.model.SetOperator(false); },
         1,
         "Слишком высокий уровень освещённости с крышкой: 200 (max=32)"},
        {"covered level below its minimum",
         {},
         [](Rig& r) { r.thread->settings.lev2_min = 11; },
         1,
         "Слишком низкий уровень освещённости с крышкой: 10 (min=11)"},
        {"device measures low mains",
         {sim::Fault::kULow},
         none,
         2,
         "БУС определил слишком низкое напряжения U220=195"},
        {"device measures high mains",
         {sim::Fault::kUHigh},
         none,
         2,
         "БУС определил слишком высокое напряжения U220=265"},
        {"supply too high at UMax",
         {sim::Fault::kOvervoltage},
         [](Rig& r) { r.thread->settings.u_max = 228; },
         2,
         "Слишком высокое напряжение питания БУС: U220=228"},
        {"relay does not switch",
         {sim::Fault::kRelayStuck},
         none,
         3,
         "Не удалось включить реле БУС ..."},
        {"quiescent current low",
         {sim::Fault::kI0Low},
         none,
         3,
         "БУС определил слишком низкий ток покоя I0=4"},
        {"quiescent current high",
         {sim::Fault::kI0High},
         none,
         3,
         "БУС определил слишком высокий ток покоя I0=42"},
        {"load current low",
         {sim::Fault::kILow},
         none,
         3,
         "БУС определил слишком низкий номинальный ток I=60"},
        {"load current high",
         {sim::Fault::kIHigh},
         none,
         3,
         "БУС определил слишком высокий номинальный ток I=130"},
        {"U10 low at 255",
         {sim::Fault::kU10Low},
         none,
         4,
         "Пониженное напряжение U10=3793 (DIMM=255)"},
        {"U10 high at 255",
         {sim::Fault::kU10High},
         none,
         4,
         "Повышенное напряжение U10=4393 (DIMM=255)"},
        {"U10 high at 128",
         {sim::Fault::kMoso128High},
         none,
         4,
         "Повышенное напряжение U10=1900 (DIMM=128)"},
        {"U10 low at 1",
         {sim::Fault::kMoso1Low},
         none,
         4,
         "Пониженное напряжение U10=1000 (DIMM=1)"},
        {"PHILIPS low",
         {sim::Fault::kPhilipsLow},
         none,
         5,
         "Пониженное напряжение U10=3300 (DIMM=128)"},
        {"PHILIPS high",
         {sim::Fault::kPhilipsHigh},
         none,
         5,
         "Повышенное напряжение U10=3800 (DIMM=128)"},
        {"server fails",
         {},
         [](Rig& r) {
             // The request fails, and its error text becomes step 6's message unchanged.
             r.server.answers = {{false, "", "Сервер не отвечает"}};
         },
         6,
         "Сервер не отвечает"},
        {"server answers no number",
         {},
         [](Rig& r) {
             // The request succeeds but the body is not a number, so the step fails and quotes the
             // body.
             r.server.answers = {{true, "<html>", ""}};
         },
         6,
         "Неверный ответ сервера серийных номеров: <html>"},
        {"never joins",
         {sim::Fault::kNeverJoins},
         none,
         8,
         "Не удалось зарегистрироваться в сети LoRaWan ..."},
        {"weak receiver",
         {sim::Fault::kWeakRssi},
         none,
         9,
         "Низкий уровень RSSI приёмника rssi=-115 дБ"},
        {"weak uplink",
         {sim::Fault::kWeakUplink},
         none,
         10,
         "Низкий уровень RSSI приёмника LBS rssi=-118 дБ"},
        {"no uplink reaches the network",
         {},
         [](Rig& r) { r.model.SetTransmitHandler(nullptr); },
         10,
         "LoRa сообщения от БУС не приняты базовой станцией..."},
        {"no accelerometer",
         {sim::Fault::kNoAccel},
         [](Rig& r) { r.thread->settings.accel_test = true; },
         11,
         "Акселерометр неисправен..."},
        {"no GPS fix",
         {sim::Fault::kNoGpsFix},
         [](Rig& r) { r.thread->settings.gps_test = true; },
         12,
         "GPS приемник неисправен..."},
    };
    // Each case gets a fresh rig, so faults and settings do not carry over.
    for (const Case& c : cases) {
        Rig rig;
        for (sim::Fault f : c.faults) {
            rig.model.SetFault(f, true);
        }
        // Setting changes go in before RunTest starts the run.
        c.setup(rig);
        ASSERT_TRUE(rig.RunTest()) << c.name;
        const Lines outcomes = rig.Outcomes();
        // A failure ends the run, so there are exactly step + 1 outcomes, and only the last one
        // failed.
        ASSERT_EQ(outcomes.size(), static_cast<size_t>(c.step + 1))
            << c.name << ": " << ::testing::PrintToString(outcomes);
        EXPECT_EQ(outcomes.back(), "failed " + std::to_string(c.step) + " " + c.message) << c.name;
        for (int k = 0; k < c.step; ++k) {
            EXPECT_EQ(outcomes[static_cast<size_t>(k)].rfind("passed " + std::to_string(k), 0), 0u)
                << c.name;
            // Steps that passed keep their text, while the failing step's text stays empty.
            EXPECT_FALSE(rig.thread->test_result.text[static_cast<size_t>(k)].empty()) << c.name;
        }
        EXPECT_TRUE(rig.thread->test_result.text[static_cast<size_t>(c.step)].empty()) << c.name;
        // Any failure shows the error action, lights only red, switches the relay off and never
        // reports a pass.
        EXPECT_TRUE(rig.events.Saw("action Ошибка...")) << c.name;
        EXPECT_EQ(rig.model.RedLed(), 1) << c.name;
        EXPECT_EQ(rig.model.GreenLed(), 0) << c.name;
        EXPECT_FALSE(rig.model.RelayOn()) << c.name;
        EXPECT_TRUE(rig.events.With("test passed").empty()) << c.name;
    }
}

// A fault that appears while the test runs: one of the test unit itself
// (silent, short, corrupt or wrong answers) leaves the device untested, so
// the run is no verdict on it: not archived, not counted, LEDs off. A device
// that stays silent or answers wrongly behind an answering test unit, or a
// value out of range, stays the device's failure.
TEST(AutoTestTest, TestUnitFaultsDuringARunAreNoVerdictOnTheDevice) {
    struct Case {
        sim::Fault fault;
        std::string armed_at;  // the event that switches the fault on
        int step;
        std::string message;
        FailureKind kind;
    };
    const Case cases[] = {
        {sim::Fault::kTuSilent, "running 0", 0, "ТУ не отвечает на команду L ...",
         FailureKind::TestUnit},
        {sim::Fault::kTuSilent, "running 2", 2, "Не удалось получить состояние БУС ...",
         FailureKind::TestUnit},
        {sim::Fault::kTuShort, "running 3", 3, "Не удалось установить режим БУС ...",
         FailureKind::TestUnit},
        {sim::Fault::kTuBadChecksum, "running 4", 4, "ТУ не отвечает на команду S ...",
         FailureKind::TestUnit},
        {sim::Fault::kTuWrongFetch, "running 2", 2, "Не удалось получить состояние БУС ...",
         FailureKind::TestUnit},
        {sim::Fault::kDaliNoAnswer, "running 2", 2, "Не удалось получить состояние БУС ...",
         FailureKind::Device},
        {sim::Fault::kBusBadChecksum, "running 3", 3, "Не удалось установить режим БУС ...",
         FailureKind::Device},
        {sim::Fault::kULow, "running 2", 2, "БУС определил слишком низкое напряжения U220=195",
         FailureKind::Device},
    };
    for (const Case& c : cases) {
        const std::string name = std::string(sim::FaultName(c.fault)) + " at " + c.armed_at;
        Rig rig;
        // The rig settles before the hook is installed, so only events of the run can arm the
        // fault.
        ASSERT_TRUE(rig.Settle()) << name;
        FailureKind kind = FailureKind::Device;
        // The hook arms the fault at the named event and captures failure_kind at the moment the
        // failure is reported.
        rig.events.hook = [&](const std::string& e, TBusTuThread& t) {
            if (e == c.armed_at) {
                rig.model.SetFault(c.fault, true);
            } else if (e.rfind("failed ", 0) == 0) {
                kind = t.failure_kind;
            }
        };
        // The test is requested directly rather than through RunTest, so the condition below
        // decides when the run is over.
        rig.thread->RequestTest();
        ASSERT_TRUE(rig.WaitUntil([&] {
            // The run counts as over once the error action has been seen and the thread has left
            // the testing state.
            return rig.events.Saw("action Ошибка...") && rig.thread->state.load() != kStateTesting;
        })) << name;
        const Lines outcomes = rig.Outcomes();
        ASSERT_FALSE(outcomes.empty()) << name;
        EXPECT_EQ(outcomes.back(), "failed " + std::to_string(c.step) + " " + c.message) << name;
        EXPECT_EQ(kind, c.kind) << name;
        // kTuSilent at step 2 and kDaliNoAnswer at step 2 give the same message, so only the kind
        // tells a silent test unit from a silent device.
        const tab_logic::FailedRun verdict = tab_logic::FailedRunVerdict(kind, c.message);
        if (c.kind == FailureKind::TestUnit) {
            EXPECT_EQ(verdict.banner, "Нет связи с тестовым устройством — устройство не проверено");
            EXPECT_FALSE(verdict.device_verdict) << name << ": neither archived nor counted";
        } else {
            EXPECT_EQ(verdict.banner, "ОШИБКА: " + c.message);
            EXPECT_TRUE(verdict.device_verdict) << name;
        }
        // The test unit answers again: whatever the run left, the device ends
        // unpowered; red only for the device's own failure.
        rig.model.ClearFaults();
        ASSERT_TRUE(rig.WaitUntil([&] {
            return rig.thread->state.load() == kStateConnected && !rig.model.RelayOn();
        })) << name;
        // Red is only promised when the device failed, while green stays off in every case.
        if (c.kind == FailureKind::Device) {
            EXPECT_EQ(rig.model.RedLed(), 1) << name;
        }
        EXPECT_EQ(rig.model.GreenLed(), 0) << name;
    }
}

TEST(AutoTestTest, StopRequestsEndTheRunOnTheStoppedPath) {
    struct Case {
        const char* name;
        std::string trigger;  // event that arms the stop
        uint32_t after_ms;    // virtual time after the event; 0: at once
        int passed_steps;     // steps that passed before the stop
        bool step_failed;     // the interrupted step ended ("Ошибка..." shown)
        std::string never;    // an event that must not happen
    };
    // In the first case, the stop is armed 1200 ms into step 3's 2000 ms wait, so steps 0 to 2
    // have passed and the current measurement never starts. Stopping between steps, when step 2
    // passes, shows no error action because no step was interrupted.
    const Case cases[] = {
        {"inside step 3's 2000 ms wait", "action Включение реле БУС ...", 1200, 3, true,
         "action Измерение тока БУС ..."},
        {"inside the cover wait",
         "action Пожалуйста,\nпроверьте мигание светодиода и закройте БУС "
         "непрозрачной крышкой!",
         0, 1, true, "passed 1 Освещённость: 200,10"},
        {"between steps", "passed 2 Напряжение: 228 В", 0, 3, false, "running 3"},
        {"inside the join wait", "action Регистрация в сети LoRaWan ...", 200, 8, true,
         "passed 8 Успешно"},
    };
    for (const Case& c : cases) {
        Rig rig;
        rig.events.hook = [&](const std::string& e, TBusTuThread& t) {
            if (e != c.trigger)
                return;
            if (c.after_ms == 0) {
                t.abort = true;
            } else {
                // With a delay, the virtual clock sets the abort flag at that tick.
                rig.clock.At(rig.clock.Tick() + c.after_ms, [&t] { t.abort = true; });
            }
        };
        ASSERT_TRUE(rig.RunTest()) << c.name;
        const Lines outcomes = rig.Outcomes();
        ASSERT_FALSE(outcomes.empty()) << c.name;
        // A stopped run ends with step -1 and an empty message instead of the interrupted step's
        // own failure.
        EXPECT_EQ(outcomes.back(), "failed -1 ") << c.name;
        EXPECT_EQ(static_cast<int>(rig.events.With("passed ").size()), c.passed_steps) << c.name;
        // There is only one failed event, because the interrupted step adds no message of its own.
        EXPECT_EQ(rig.events.With("failed ").size(), 1u)
            << "no step message of its own: " << c.name;
        EXPECT_EQ(rig.events.Saw("action Ошибка..."), c.step_failed) << c.name;
        // The next action or outcome never comes, which shows the run really stopped.
        EXPECT_FALSE(rig.events.Saw(c.never)) << c.name;
        // A stopped run still ends red with the relay off.
        EXPECT_EQ(rig.model.RedLed(), 1) << c.name;
        EXPECT_FALSE(rig.model.RelayOn()) << c.name;
    }
}

TEST(AutoTestTest, SerialNumberVariants) {
    struct Case {
        const char* name;
        uint32_t device_sn;
        std::function<void(Rig&)> setup;
        std::string step6;
        std::string step7;
        int calls;
    };
    // A device that already has a number (555) skips both steps without calling the server, and so
    // does a run with the server switched off. sn_attempts is kept to 1..100, so 0 makes one call
    // and 500 makes 100.
    const Case cases[] = {
        {"device already numbered", 555, [](Rig&) {}, "passed 6 Не требуется",
         "passed 7 Не требуется", 0},
        {"no server", 0, [](Rig& r) { r.thread->settings.use_ser_num_server = false; },
         "passed 6 Нет сервера", "passed 7 Не требуется", 0},
        {"third attempt", 0,
         [](Rig& r) {
             r.thread->sn_attempts = 5;
             // Two failures come first, then a number with a trailing CR, so the third attempt
             // succeeds and the CR is ignored.
             r.server.answers = {{false, "", "x"}, {false, "", "y"}, {true, "777\r", ""}};
         },
         "passed 6 S/N: 777 Попытка: 3", "passed 7 S/N: 777", 3},
        {"attempts 0 make one", 0,
         [](Rig& r) {
             r.thread->sn_attempts = 0;
             r.server.answers = {{false, "", "Ошибка 503"}};
         },
         "failed 6 Ошибка 503", "", 1},
        {"attempts 500 make 100", 0,
         [](Rig& r) {
             r.thread->sn_attempts = 500;
             r.server.answers = {{false, "", "Ошибка 500"}};
         },
         "failed 6 Ошибка 500", "", 100},
        {"largest number that fits", 0,
         [](Rig& r) {
             // 2147483647 is the largest int32 and is accepted.
             r.server.answers = {{true, "2147483647", ""}};
         },
         "passed 6 S/N: 2147483647 Попытка: 1", "passed 7 S/N: 2147483647", 1},
        {"leading zeros", 0,
         [](Rig& r) {
             // Leading zeros are read as decimal, giving 42.
             r.server.answers = {{true, "0000000000000042", ""}};
         },
         "passed 6 S/N: 42 Попытка: 1", "passed 7 S/N: 42", 1},
    };
    // Numbers that do not fit: a wrapped sum would give another device's number.
    const char* too_big[] = {"4294967297", "4294979641", "2147483648", "99999999999999999999"};
    // 2147483648 is one past the int32 maximum. 4294979641 is 2^32 + 12345 and would wrap to
    // 12345, the number the default server answer gives. Each of these fails step 6 with the line
    // quoted and leaves the device at 0.
    for (const char* line : too_big) {
        Rig rig;
        rig.server.answers = {{true, line, ""}};
        ASSERT_TRUE(rig.RunTest()) << line;
        const Lines outcomes = rig.Outcomes();
        // There are seven outcomes: steps 0 to 5 pass and step 6 fails.
        ASSERT_EQ(outcomes.size(), 7u) << line;
        EXPECT_EQ(outcomes[6],
                  std::string("failed 6 Неверный ответ сервера серийных номеров: ") + line);
        EXPECT_EQ(rig.model.Config().sn, 0u) << line;
    }
    for (const Case& c : cases) {
        sim::DeviceProfile profile;
        profile.sn = c.device_sn;
        // The device's starting serial number comes from the profile.
        Rig rig(profile);
        c.setup(rig);
        ASSERT_TRUE(rig.RunTest()) << c.name;
        const Lines outcomes = rig.Outcomes();
        ASSERT_GE(outcomes.size(), 7u) << c.name;
        EXPECT_EQ(outcomes[6], c.step6) << c.name;
        if (!c.step7.empty()) {
            ASSERT_GE(outcomes.size(), 8u) << c.name;
            EXPECT_EQ(outcomes[7], c.step7) << c.name;
        }
        // The call count includes every request, retries too.
        EXPECT_EQ(rig.server.calls, c.calls) << c.name;
    }
}

// Attempts and time-out as read from the file are kept within the dialog's
// limits (1..100 attempts, 0..60 s).
TEST(AutoTestTest, SerialNumberTimeOutIsClamped) {
    struct Case {
        int timeout_s;
        uint32_t timeout_ms;
    };
    // Seconds are clamped to 0..60 before turning into milliseconds. 120 and 61 become 60000, -3
    // becomes 0, and 7 becomes 7000.
    const Case cases[] = {{120, 60000}, {61, 60000}, {-3, 0}, {7, 7000}};
    for (const Case& c : cases) {
        Rig rig;
        rig.thread->sn_timeout_s = c.timeout_s;
        ASSERT_TRUE(rig.RunTest()) << c.timeout_s;
        EXPECT_EQ(rig.server.timeout, c.timeout_ms) << c.timeout_s;
    }
}

TEST(AutoTestTest, JoinTimeoutZeroFailsWithoutReadingTheState) {
    Rig rig;
    rig.thread->settings.join_timeout = 0;
    int states_before = 0;
    // The 's' count is taken as step 8 starts, so any 's' sent during the step would show in the
    // comparison below.
    rig.events.hook = [&](const std::string& e, TBusTuThread&) {
        if (e == "running 8")
            states_before = rig.model.CommandCount('s');
    };
    ASSERT_TRUE(rig.RunTest());
    EXPECT_EQ(rig.Outcomes().back(), "failed 8 Не удалось зарегистрироваться в сети LoRaWan ...");
    // With a zero time-out, the join step fails before asking the device for its state.
    EXPECT_EQ(rig.model.CommandCount('s'), states_before);
}

TEST(AutoTestTest, VersionCheckForAccelerometerAndGps) {
    struct Case {
        uint8_t minor;
        std::string step11;
        std::string step12_prefix;
    };
    // Version 3.0 of type 6 passes steps 11 and 12 with a version note instead of testing, while
    // 3.1 runs both checks.
    const Case cases[] = {
        {0, "passed 11 Версия 3.0 без аксел.", "passed 12 Версия 3.0 без GPS"},
        {1, "passed 11 Акс: X=1 Y=-2 Z=-64", "passed 12 Ш:"},
    };
    for (const Case& c : cases) {
        sim::DeviceProfile profile;
        profile.version_major = 3;
        profile.version_minor = c.minor;
        profile.type = 6;
        Rig rig(profile);
        rig.thread->settings.accel_test = true;
        rig.thread->settings.gps_test = true;
        ASSERT_TRUE(rig.RunTest());
        const Lines outcomes = rig.Outcomes();
        ASSERT_EQ(outcomes.size(), 13u);
        EXPECT_EQ(outcomes[11], c.step11);
        EXPECT_EQ(outcomes[12].rfind(c.step12_prefix, 0), 0u) << outcomes[12];
    }
}

TEST(AutoTestTest, UplinkSnrIsCutTowardZero) {
    Rig rig;
    // The handler offers the uplink with an SNR of -7.9.
    rig.model.SetTransmitHandler([&](uint32_t sn, int rssi, double) {
        rig.thread->OfferUplink(static_cast<int32_t>(sn), rssi, -7.9);
    });
    ASSERT_TRUE(rig.RunTest());
    // Cutting toward zero gives -7, not the -8 that rounding down would give.
    EXPECT_EQ(rig.Outcomes().at(10), "passed 10 RSSI=-61,SNR=-7");
}

TEST(AutoTestTest, UplinksOfOtherDevicesOrOutsideATestAreIgnored) {
    Rig rig;
    rig.thread->Start();
    ASSERT_TRUE(rig.WaitUntil([&] { return rig.Connected(); }));
    // Outside a test, an uplink is refused and does not set uplink_received.
    EXPECT_FALSE(rig.thread->OfferUplink(0, -50, 5.0)) << "no test runs";
    EXPECT_FALSE(rig.thread->uplink_received.load());
    // During the test, each uplink carries the device's number plus one, so each one is refused
    // and step 10 runs out of time.
    rig.model.SetTransmitHandler([&](uint32_t sn, int rssi, double snr) {
        EXPECT_FALSE(rig.thread->OfferUplink(static_cast<int32_t>(sn) + 1, rssi, snr));
    });
    rig.thread->settings.join_timeout = 60;
    ASSERT_TRUE(rig.RunTest());
    EXPECT_EQ(rig.Outcomes().back(),
              "failed 10 LoRa сообщения от БУС не приняты базовой станцией...");
}

// The broker was away when the device transmitted: its uplink never comes.
// A session that starts after the request makes the step ask the device
// again (within the same 300 s); one that started before changes nothing.
TEST(AutoTestTest, NewMqttSessionDuringTheTransmitterWaitAsksAgain) {
    struct Case {
        const char* name;
        bool before_request;  // the session came back before the request
        int transmissions;
        std::string step10;
    };
    const Case cases[] = {
        {"session back after the request", false, 2, "passed 10 RSSI=-61,SNR=9"},
        {"session back before the request", true, 1,
         "failed 10 LoRa сообщения от БУС не приняты базовой станцией..."},
    };
    for (const Case& c : cases) {
        Rig rig;
        int transmissions = 0;
        uint32_t first_at = 0;
        uint32_t second_at = 0;
        // The first transmission is dropped, and only a later one offers the uplink.
        rig.model.SetTransmitHandler([&](uint32_t sn, int rssi, double snr) {
            if (++transmissions == 1) {
                // Lost with the broker; the session comes back 20 s later.
                first_at = rig.clock.Tick();
                if (!c.before_request) {
                    // The session restart is scheduled 20 s after the first transmission, while
                    // the step is still waiting.
                    rig.clock.At(first_at + 20000, [&] { rig.thread->MqttSessionStarted(); });
                }
                return;
            }
            second_at = rig.clock.Tick();
            rig.thread->OfferUplink(static_cast<int32_t>(sn), rssi, snr);
        });
        rig.events.hook = [&](const std::string& e, TBusTuThread& t) {
            // Reporting the session at the step's first action puts it before the request, so it
            // must not trigger a second transmission.
            if (c.before_request && e == "action Проверка передатчика LoRa ...") {
                t.MqttSessionStarted();
            }
        };
        ASSERT_TRUE(rig.RunTest()) << c.name;
        const Lines outcomes = rig.Outcomes();
        ASSERT_GE(outcomes.size(), 11u) << c.name;
        EXPECT_EQ(outcomes[10], c.step10) << c.name;
        EXPECT_EQ(transmissions, c.transmissions) << c.name;
        // The debug line appears only when a new session made the thread ask again.
        EXPECT_EQ(rig.events.Saw("debug Сессия MQTT восстановлена: повторная передача LoRa"),
                  c.transmissions == 2)
            << c.name;
        if (c.transmissions == 2) {
            // Asked again as the session came back, not at the end of the wait.
            EXPECT_GE(base::Elapsed(first_at, second_at), 20000u) << c.name;
            EXPECT_LT(base::Elapsed(first_at, second_at), 30000u) << c.name;
        }
    }
}

}  // namespace
}  // namespace engine
