// The serial-number client against the bench's HTTP server on loopback.
#include <gtest/gtest.h>

#include <chrono>

#include "base/text_helpers.h"
#include "services/ser_num_client.h"
#include "services/server_probe.h"
#include "sim/bench_http_server.h"
#include "support/mosquitto_process.h"
#include "support/raw_http_server.h"

namespace services {
namespace {

TEST(SerNumClientTest, SuccessAndForm) {
    sim::BenchHttpServer server;
    ASSERT_TRUE(server.Start());
    server.SetNext(12345);
    SERVER_SER_NUM record(server.Host());
    record.timeout_ms = 5000;
    ASSERT_TRUE(record.Request("Иван Петров", 3));
    EXPECT_EQ(record.code, 200);
    EXPECT_EQ(record.answer, "00012345");
    EXPECT_EQ(base::TextToInt(record.answer), 12345);
    EXPECT_EQ(record.ErrorText(), "");
    EXPECT_EQ(server.LastForm(),
              "cmd=get&devtype=BUS&testdevice=3&fio=%D0%98%D0%B2%D0%B0%D0%BD+"
              "%D0%9F%D0%B5%D1%82%D1%80%D0%BE%D0%B2");
    EXPECT_EQ(server.LastAuthorization(), "Basic bWFybGVrOktkNHdRZTh1SHMxcg==");
    EXPECT_EQ(server.Requests(), 1) << "Basic authentication goes with the first request";

    // A redirect is followed; the next number comes from the counter.
    server.SetRedirect(true);
    SERVER_SER_NUM second(server.Host());
    ASSERT_TRUE(second.Request("", 1));
    EXPECT_EQ(second.answer, "00012346");
}

// The bench's console: a number past 32 bits is refused instead of wrapping,
// and after the last 32-bit number the server has none left.
TEST(SerNumClientTest, BenchNumbersStayWithin32Bits) {
    sim::BenchHttpServer server;
    ASSERT_TRUE(server.Start());
    for (const char* bad : {"4294967296", "99999999999", "-1", "12abc", ""}) {
        EXPECT_EQ(server.Command("sernum-next", bad).rfind("error sernum-next ", 0), 0u) << bad;
    }
    SERVER_SER_NUM record(server.Host());
    ASSERT_TRUE(record.Request("", 1));
    EXPECT_EQ(record.answer, "00000001") << "the refused commands left the counter alone";
    EXPECT_EQ(server.Command("sernum-next", "4294967295"), "ok sernum-next 4294967295");
    ASSERT_TRUE(record.Request("", 1));
    EXPECT_EQ(record.answer, "4294967295");
    EXPECT_FALSE(record.Request("", 1));
    EXPECT_EQ(record.ErrorText(), "Нет доступных серийных номеров");
}

TEST(SerNumClientTest, EmptyBodyKeepsTheAnswer) {
    sim::BenchHttpServer server;
    ASSERT_TRUE(server.Start());
    server.SetEmptyBody(true);
    SERVER_SER_NUM record(server.Host());
    record.answer = "previous";
    EXPECT_TRUE(record.Request("x", 1));
    EXPECT_EQ(record.answer, "previous");
}

TEST(SerNumClientTest, ErrorCodesAndTexts) {
    sim::BenchHttpServer server;
    ASSERT_TRUE(server.Start());
    struct Case {
        int code;
        const char* text;
    };
    const Case cases[] = {
        {400, "Нет параметра cmd=get"},
        {405, "Method Not Allowed (не Post)"},
        {500, "Ошибка сервера"},
        {503, "Нет доступных серийных номеров"},
        {523, "Неправильный тип устройства или тестовый стенд недоступен"},
        {404, "Ошибка 404"},
    };
    for (const Case& c : cases) {
        server.SetError(c.code);
        SERVER_SER_NUM record(server.Host());
        EXPECT_FALSE(record.Request("x", 1)) << c.code;
        EXPECT_EQ(record.code, c.code);
        EXPECT_EQ(record.ErrorText(), c.text) << c.code;
    }
    server.SetError(0);
    server.SetAccount("marlek", "other");
    SERVER_SER_NUM wrong(server.Host());
    EXPECT_FALSE(wrong.Request("x", 1));
    EXPECT_EQ(wrong.ErrorText(), "Ошибка 401") << "wrong credentials";
}

// Without a response the text names why: nothing listens, the name is
// unknown, the server keeps silent past the time-out.
TEST(SerNumClientTest, NoServerAndTimeOut) {
    const std::string free = "127.0.0.1:" + std::to_string(testing_support::FreePort());
    // A label longer than 63 letters: the resolver refuses the name itself,
    // without asking any name server.
    const std::string unknown = std::string(70, 'a') + ".invalid";
    const std::pair<std::string, std::string> cases[] = {
        {free, "Сервер серийных номеров " + free + " не ответил: соединение отклонено"},
        {unknown, "Сервер серийных номеров " + unknown + " не ответил: имя сервера не найдено"},
    };
    for (const auto& [host, text] : cases) {
        SERVER_SER_NUM down(host);
        down.timeout_ms = 2000;
        EXPECT_FALSE(down.Request("x", 1));
        EXPECT_EQ(down.code, -1);
        EXPECT_EQ(down.ErrorText(), text);
    }

    sim::BenchHttpServer server;
    ASSERT_TRUE(server.Start());
    server.SetSlow(2500);
    SERVER_SER_NUM slow(server.Host());
    slow.timeout_ms = 300;
    const auto t0 = std::chrono::steady_clock::now();
    EXPECT_FALSE(slow.Request("x", 1));
    EXPECT_LT(std::chrono::steady_clock::now() - t0, std::chrono::milliseconds(2000))
        << "the request ends with its time-out, not with the server";
    EXPECT_EQ(slow.code, -1);
    EXPECT_EQ(slow.ErrorText(),
              "Сервер серийных номеров " + server.Host() + " не ответил: истёк таймаут");
    server.SetSlow(0);
}

// Answers that misbehave on the wire: only a complete transfer is an answer.
TEST(SerNumClientTest, IncompleteOrOversizedAnswersAreFailures) {
    using End = testing_support::RawHttpServer::End;
    const std::string head = "HTTP/1.1 200 OK\r\nContent-Type: text/plain\r\n";
    struct Case {
        const char* name;
        std::string response;
        End end;
        size_t extra_body;
        bool ok;
        std::string answer;
        std::string error;
    };
    const Case cases[] = {
        {"complete", head + "Content-Length: 10\r\n\r\n00000123\r\n", End::Close, 0, true,
         "00000123", ""},
        {"ends with the connection", "HTTP/1.0 200 OK\r\n\r\n00000124\r\n", End::Close, 0, true,
         "00000124", ""},
        {"cut short, then reset", head + "Content-Length: 10\r\n\r\n123", End::Reset, 0, false, "",
         "Ответ сервера серийных номеров получен не полностью: соединение прервано"},
        {"cut short, then closed", head + "Content-Length: 10\r\n\r\n123", End::Close, 0, false, "",
         "Ответ сервера серийных номеров получен не полностью: соединение прервано"},
        {"stalled", head + "Content-Length: 10\r\n\r\n4567", End::Stall, 0, false, "",
         "Ответ сервера серийных номеров получен не полностью: истёк таймаут"},
        {"oversized", head + "Content-Length: 16777216\r\n\r\n", End::Close, 16u << 20, false, "",
         "Слишком длинный ответ сервера серийных номеров"},
    };
    for (const Case& c : cases) {
        testing_support::RawHttpServer server(c.response, c.end, c.extra_body);
        SERVER_SER_NUM record(server.Host());
        record.timeout_ms = 700;
        EXPECT_EQ(record.Request("x", 1), c.ok) << c.name;
        EXPECT_EQ(record.code, 200) << c.name;
        EXPECT_EQ(record.answer, c.answer) << c.name;
        EXPECT_EQ(record.ErrorText(), c.error) << c.name;
        EXPECT_EQ(server.Requests(), 1) << c.name;
    }
}

TEST(SerNumClientTest, FormEncoding) {
    EXPECT_EQ(SERVER_SER_NUM::FormEncode("a b&c=d/é*._-~"), "a+b%26c%3Dd%2F%C3%A9*._-%7E");
    EXPECT_EQ(SERVER_SER_NUM::FormEncode(""), "");
}

TEST(ServerProbeTest, ReachableOnlyWhileTheServerListens) {
    sim::BenchHttpServer server;
    ASSERT_TRUE(server.Start());
    const std::string host = server.Host();
    EXPECT_TRUE(ServerReachable(host));
    EXPECT_EQ(server.Requests(), 0) << "a probe sends no request";
    server.Stop();
    EXPECT_FALSE(ServerReachable(host));
    EXPECT_FALSE(ServerReachable(""));
}

}  // namespace
}  // namespace services
