/*
 * Tests the uplink parsing functions and MqttController's handling of received messages, the
 * client id and the start button. The JSON helpers are pinned to a strict textual form: exact
 * "key": with no spaces, first occurrence, value ending at the next comma, at most 20 values.
 * Uplink builds payloads with a devEUI and gateway entries. ParseUplink accepts rx topics, takes
 * the S/N from the devEUI, picks the strongest gateway and formats the status line. The controller
 * hands accepted uplinks to a sink.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <cstring>

#include "config/fast_ini_file.h"
#include "config/temp_dir.h"
#include "lorawan/mqtt_controller.h"
#include "lorawan/uplink_parser.h"
#include "sim/uplink_publisher.h"

namespace lorawan {
namespace {

TEST(UplinkParserTest, JsonField) {
    struct Case {
        const char* payload;
        const char* value;
    };
    // Only a quoted value directly after the colon counts; keys are case-sensitive. An
    // unterminated string yields the rest, and the first match wins even inside a nested object.
    const Case cases[] = {
        {R"({"devEUI":"70b3d50000bc614e","x":1})", "70b3d50000bc614e"},
        {R"({"devEUI": "70b3d50000bc614e"})", ""},  // no spaces allowed
        {R"({"devEUI":123})", ""},
        {R"({"deveui":"abc"})", ""},
        {R"({"devEUI":"abc)", "abc"},
        {R"({"a":{"devEUI":"inner"},"devEUI":"outer"})", "inner"},  // the first occurrence
        {"", ""},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(JsonField(c.payload, "devEUI"), c.value) << c.payload;
    }
}

TEST(UplinkParserTest, JsonFieldList) {
    const std::string two =
        R"({"rxInfo":[{"gatewayID":"g1","rssi":-90,"loRaSNR":7.5},{"gatewayID":"g2","rssi":"-61","loRaSNR":"9,5"}]})";
    // Values come back quoted or not, with quotes stripped, one per occurrence in order.
    EXPECT_EQ(JsonFieldList(two, "rssi"), (std::vector<std::string>{"-90", "-61"}));
    // A value ends at the next comma: a decimal comma cuts it.
    EXPECT_EQ(JsonFieldList(two, "loRaSNR"), (std::vector<std::string>{"7.5", "9"}));
    EXPECT_EQ(JsonFieldList(two, "gatewayID"), (std::vector<std::string>{"g1", "g2"}));
    EXPECT_TRUE(JsonFieldList(two, "missing").empty());
    // The first occurrence has a space before its colon, which ends the scan before the second is
    // reached.
    EXPECT_EQ(JsonFieldList(R"({"rssi" :1,"rssi":2})", "rssi"), std::vector<std::string>{})
        << "a key not followed by a colon stops the list";
    std::string many = "{";
    for (int k = 0; k < 25; ++k)
        many += "\"rssi\":" + std::to_string(-k) + ",";
    many += "}";
    // Of 25 occurrences only the first 20 are returned.
    EXPECT_EQ(JsonFieldList(many, "rssi").size(), 20u);
    EXPECT_EQ(JsonFieldList(R"({"rssi":-5})", "rssi"), std::vector<std::string>{"-5"});
}

TEST(UplinkParserTest, SerialNumberFromDevEui) {
    struct Case {
        const char* eui;
        bool ok;
        int32_t sn;
    };
    // The last 8 hex digits, in either case, are read as a signed 32-bit number: bc614e is
    // 12345678 and ffffffff is -1. Short or non-hex EUIs are refused.
    const Case cases[] = {{"70b3d50000bc614e", true, 12345678},
                          {"70B3D50000BC614E", true, 12345678},
                          {"0000000000000001", true, 1},
                          {"70b3d500ffffffff", true, -1},
                          {"70b3d500", false, 0},
                          {"70b3d50000bc61xe", false, 0}};
    for (const Case& c : cases) {
        int32_t sn = 0;
        EXPECT_EQ(SnFromDevEui(c.eui, sn), c.ok) << c.eui;
        if (c.ok) {
            EXPECT_EQ(sn, c.sn) << c.eui;
        }
    }
}

std::string Uplink(const std::string& eui,
                   const std::vector<std::pair<std::string, std::string>>& gw) {
    std::string s = R"({"devEUI":")" + eui + R"(","rxInfo":[)";
    // Gateways are named g0, g1 and so on, and readings are inserted verbatim, so a quoted reading
    // must include its quotes.
    for (size_t k = 0; k < gw.size(); ++k) {
        s += (k ? "," : "") + std::string(R"({"gatewayID":"g)") + std::to_string(k) +
             R"(","rssi":)" + gw[k].first + R"(,"loRaSNR":)" + gw[k].second + "}";
    }
    return s + "]}";
}

TEST(UplinkParserTest, Rules) {
    const std::string eui = "70b3d50000bc614e";
    struct Case {
        const char* name;
        std::string topic;
        std::string payload;
        bool accepted;
        int best;
        std::string status;
    };
    // best is the index of the highest rssi, the first on a tie, or -1 when all are below -160,
    // which leaves only the S/N in the status. The status shows snr cut toward zero (9.5 gives 9,
    // -7.9 gives -7). Topics ending in rx are taken, except those under lbs/.
    const std::vector<Case> cases = {
        {"best of two", "application/1/device/x/rx", Uplink(eui, {{"-90", "1.0"}, {"-61", "9.5"}}),
         true, 1, "Сообщение от БУС S/N: 12345678 rssi=-61 snr=9"},
        {"tie: the first wins", "application/1/device/x/rx",
         Uplink(eui, {{"-90", "1"}, {"-90", "2"}}), true, 0,
         "Сообщение от БУС S/N: 12345678 rssi=-90 snr=1"},
        {"all below -160: S/N alone", "application/1/device/x/rx", Uplink(eui, {{"-161", "1"}}),
         true, -1, "Сообщение от БУС S/N: 12345678"},
        {"quoted values", "a/rx", Uplink(eui, {{"\"-70\"", "\"-7.9\""}}), true, 0,
         "Сообщение от БУС S/N: 12345678 rssi=-70 snr=-7"},
        {"lbs topic", "lbs/application/1/device/x/rx", Uplink(eui, {{"-61", "1"}}), false, -1, ""},
        {"not an rx topic", "application/1/device/x/join", Uplink(eui, {{"-61", "1"}}), false, -1,
         ""},
        {"no devEUI", "a/rx", R"({"rxInfo":[{"rssi":-61}]})", false, -1, ""},
        {"no rssi", "a/rx", R"({"devEUI":"70b3d50000bc614e"})", false, -1, ""},
    };
    for (const Case& c : cases) {
        UplinkInfo info;
        EXPECT_EQ(ParseUplink(c.topic, c.payload, info), c.accepted) << c.name;
        if (!c.accepted)
            continue;
        EXPECT_EQ(info.sn, 12345678) << c.name;
        EXPECT_EQ(info.best, c.best) << c.name;
        EXPECT_EQ(info.status_text, c.status) << c.name;
    }
    // The bench's own uplink reads back as it was sent.
    UplinkInfo info;
    ASSERT_TRUE(ParseUplink("application/1/device/x/rx",
                            sim::UplinkPublisher::UplinkJson(4711, -61, 9.5, 3, "1"), info));
    EXPECT_EQ(info.sn, 4711);
    EXPECT_EQ(info.count, 2);
    EXPECT_EQ(info.best, 0);
    EXPECT_DOUBLE_EQ(info.snr[0], 9.5);
}

// Readings that are not finite numbers in range make the uplink unusable,
// in any gateway's entry; the limits themselves are still readings.
TEST(UplinkParserTest, ImplausibleReadingsMakeTheUplinkUnusable) {
    // Accepted ranges are rssi -200..30 and snr -50..50, limits included. Exponents, trailing
    // text, NaN and infinities are refused, while surrounding spaces, quotes and ".5" are allowed.
    // -4294967357 is 2^32 below -61, so it must not wrap to -61.
    const std::string eui = "70b3d50000bc614e";
    struct Case {
        std::string rssi;
        std::string snr;
        bool accepted;
    };
    const Case cases[] = {
        {"-61", "nan", false},
        {"-61", "1e300", false},
        {"-61", "-inf", false},
        {"-61", "\"NaN\"", false},
        {"99999999999", "9.5", false},
        {"-4294967357", "9.5", false},
        {"nan", "9.5", false},
        {"\"abc\"", "9.5", false},
        {"-201", "9.5", false},
        {"31", "9.5", false},
        {"-61", "50.5", false},
        {"-61", "-50.5", false},
        {"-200", "-50", true},
        {"30", "50", true},
        {"\"-70\"", "\"-7.9\"", true},
        {"-61", ".5", true},
        {"-6.1e1", "9.5", false},
        {"-61", "9.5e0", false},
        {"1e300", "9.5", false},
        {"-61abc", "9.5", false},
        {std::string(200, ' ') + "+50007", "9.5", false},
        {" -61.5 ", " 9.5 ", true},
    };
    for (const Case& c : cases) {
        for (int bad_gateway = 0; bad_gateway < 2; ++bad_gateway) {
            std::vector<std::pair<std::string, std::string>> gw = {{"-90", "1.0"}, {"-95", "2.0"}};
            // Each bad reading is tried in both the first and the second gateway's entry.
            gw[static_cast<size_t>(bad_gateway)] = {c.rssi, c.snr};
            UplinkInfo info;
            EXPECT_EQ(ParseUplink("application/1/device/x/rx", Uplink(eui, gw), info), c.accepted)
                << c.rssi << " " << c.snr << " in gateway " << bad_gateway;
            if (c.accepted) {
                ASSERT_GE(info.best, 0);
                EXPECT_TRUE(std::isfinite(info.snr[info.best]));
            }
        }
    }
}

MQTT_MESSAGE Message(const std::string& topic, const std::string& payload) {
    MQTT_MESSAGE m{};
    // m starts zeroed and strncpy copies at most one byte less than the field, so the topic stays
    // terminated.
    std::strncpy(m.topic, topic.c_str(), sizeof m.topic - 1);
    std::memcpy(m.payload, payload.data(), payload.size());
    m.length = static_cast<int>(payload.size());
    return m;
}

TEST(MqttControllerTest, UplinkHandOverAndStatus) {
    testing_support::TempDir dir;
    config::TFastIniFile ini(dir.File("Kalvet.ini"));
    MqttController controller(ini, dir.Path() + "/");
    std::vector<std::string> handed;
    // The sink gets the best gateway's rssi and the unrounded snr, while the status text truncates
    // it.
    controller.SetUplinkSink([&](int32_t sn, int rssi, double snr) {
        handed.push_back(std::to_string(sn) + " " + std::to_string(rssi) + " " +
                         std::to_string(snr));
        return true;
    });
    controller.MqttMessageReceived(
        Message("application/1/device/x/rx",
                Uplink("70b3d50000bc614e", {{"-80", "3.5"}, {"-75", "-7.9"}})));
    EXPECT_EQ(controller.StatusPanel2(), "Сообщение от БУС S/N: 12345678 rssi=-75 snr=-7");
    ASSERT_EQ(handed.size(), 1u);
    EXPECT_EQ(handed[0], "12345678 -75 -7.900000");
    controller.MqttMessageReceived(Message("lbs/x/rx", Uplink("70b3d50000000001", {{"-61", "1"}})));
    controller.MqttMessageReceived(Message("a/up", Uplink("70b3d50000000001", {{"-61", "1"}})));
    // An uplink whose gateways are all below -160 still updates the status with its S/N (2), but
    // nothing reaches the sink.
    controller.MqttMessageReceived(Message("a/rx", Uplink("70b3d50000000002", {{"-161", "1"}})));
    EXPECT_EQ(handed.size(), 1u) << "ignored topics and inaudible gateways hand nothing over";
    EXPECT_EQ(controller.StatusPanel2(), "Сообщение от БУС S/N: 2");
}

TEST(MqttControllerTest, ClientIdAndButton) {
    EXPECT_EQ(MqttController::MakeClientId(1700000000), "Client_1700000000");
    testing_support::TempDir dir;
    config::TFastIniFile ini(dir.File("Kalvet.ini"));
    // An empty server makes the worker end at once, so the button state can be checked without a
    // broker.
    ini.WriteString("SETUP", "Server", "");  // no broker: the worker ends at once
    {
        MqttController controller(ini, dir.Path() + "/");
        controller.FirstShow();
        const std::string id = ini.ReadString("SETUP", "ClientID", "");
        EXPECT_EQ(id.rfind("Client_", 0), 0u);
        EXPECT_GT(id.size(), 7u);
        EXPECT_EQ(controller.ButtonImage(), kMqttImageStarting);
        EXPECT_EQ(controller.ButtonHint(), "Остановить подключение к MQTT серверу...");
        controller.ButtonMqttClick();
        EXPECT_FALSE(controller.Running());
        EXPECT_EQ(controller.ButtonImage(), kMqttImageStopped);
        EXPECT_EQ(controller.ButtonHint(), "Начать подключение к MQTT серверу...");
        EXPECT_EQ(controller.StatusPanel2(), "MQTT: не подключён");
        // A second FirstShow keeps the stored ClientID rather than making a new one.
        controller.FirstShow();
        EXPECT_EQ(ini.ReadString("SETUP", "ClientID", ""), id) << "generated once";
    }
    // Read after the controller's scope closes, the file on disk must already hold the generated
    // id.
    const std::string saved = testing_support::ReadBytes(dir.File("Kalvet.ini"));
    EXPECT_NE(saved.find("ClientID=Client_"), std::string::npos);
}

}  // namespace
}  // namespace lorawan
