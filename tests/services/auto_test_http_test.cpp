// The automatic test with the real serial-number client against the bench's
// HTTP server (device and test unit in-process on the virtual clock).
#include <gtest/gtest.h>

#include "rig.h"
#include "services/ser_num_source.h"
#include "sim/bench_http_server.h"
#include "support/raw_http_server.h"

namespace services {
namespace {

using testing_support::Rig;

TEST(AutoTestHttpTest, SerialNumberFromTheServerIsWrittenIntoTheDevice) {
    sim::BenchHttpServer server;
    ASSERT_TRUE(server.Start());
    server.SetNext(4242);
    Rig rig;
    rig.thread->serial_numbers = SerialNumbersFrom(server.Host());
    rig.thread->settings.fio = "Оператор";
    ASSERT_TRUE(rig.RunTest());
    const auto outcomes = rig.Outcomes();
    ASSERT_EQ(outcomes.size(), 13u) << ::testing::PrintToString(outcomes);
    EXPECT_EQ(outcomes[6], "passed 6 S/N: 4242 Попытка: 1");
    EXPECT_EQ(outcomes[7], "passed 7 S/N: 4242");
    EXPECT_EQ(rig.model.Config().sn, 4242u);
    EXPECT_GE(rig.model.CommandCount('e'), 1) << "the device was restarted";
    EXPECT_NE(server.LastForm().find("testdevice=7&fio=%D0%9E"), std::string::npos);
}

TEST(AutoTestHttpTest, AttemptsTimeOutAndServerErrors) {
    struct Case {
        const char* name;
        int error;
        int slow_ms;
        int attempts;
        int timeout_s;
        int requests;
        std::string step6;
    };
    const Case cases[] = {
        {"no numbers left", 503, 0, 1, 5, 1, "failed 6 Нет доступных серийных номеров"},
        {"three slow attempts", 0, 1500, 3, 1, 3,
         "failed 6 Сервер серийных номеров {host} не ответил: истёк таймаут"},
        {"attempts 0 make one", 500, 0, 0, 5, 1, "failed 6 Ошибка сервера"},
    };
    for (const Case& c : cases) {
        sim::BenchHttpServer server;
        ASSERT_TRUE(server.Start());
        server.SetError(c.error);
        server.SetSlow(c.slow_ms);
        Rig rig;
        rig.thread->serial_numbers = SerialNumbersFrom(server.Host());
        rig.thread->sn_attempts = c.attempts;
        rig.thread->sn_timeout_s = c.timeout_s;
        ASSERT_TRUE(rig.RunTest()) << c.name;
        const auto outcomes = rig.Outcomes();
        ASSERT_EQ(outcomes.size(), 7u) << c.name;
        std::string step6 = c.step6;
        if (const size_t at = step6.find("{host}"); at != std::string::npos) {
            step6.replace(at, 6, server.Host());
        }
        EXPECT_EQ(outcomes[6], step6) << c.name;
        EXPECT_EQ(server.Requests(), c.requests) << c.name;
        server.SetSlow(0);
    }
}

// What arrived of a broken answer never becomes the device's serial number.
TEST(AutoTestHttpTest, BrokenAnswersNeverReachTheDevice) {
    using End = testing_support::RawHttpServer::End;
    const std::string head = "HTTP/1.1 200 OK\r\nContent-Length: 10\r\n\r\n";
    struct Case {
        const char* name;
        std::string response;
        End end;
        std::string step6;
    };
    const Case cases[] = {
        {"cut short", head + "123", End::Reset,
         "failed 6 Ответ сервера серийных номеров получен не полностью: соединение прервано"},
        {"stalled", head + "4567", End::Stall,
         "failed 6 Ответ сервера серийных номеров получен не полностью: истёк таймаут"},
        {"past 32 bits", head + "4294967297", End::Close,
         "failed 6 Неверный ответ сервера серийных номеров: 4294967297"},
    };
    for (const Case& c : cases) {
        testing_support::RawHttpServer server(c.response, c.end);
        Rig rig;
        rig.thread->serial_numbers = SerialNumbersFrom(server.Host());
        rig.thread->sn_timeout_s = 1;
        ASSERT_TRUE(rig.RunTest()) << c.name;
        const auto outcomes = rig.Outcomes();
        ASSERT_EQ(outcomes.size(), 7u) << c.name;
        EXPECT_EQ(outcomes[6], c.step6) << c.name;
        EXPECT_EQ(rig.model.Config().sn, 0u) << c.name;
    }
}

}  // namespace
}  // namespace services
