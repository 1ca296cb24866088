// The MQTT worker and its controller against a real mosquitto broker on a
// loopback port with a password file.
#include <gtest/gtest.h>

#include <chrono>
#include <thread>

#include "base/main_thread_queue.h"
#include "config/fast_ini_file.h"
#include "config/temp_dir.h"
#include "lorawan/mqtt_controller.h"
#include "sim/uplink_publisher.h"
#include "support/mosquitto_process.h"

namespace lorawan {
namespace {

using testing_support::MosquittoProcess;

struct Station {
    testing_support::TempDir dir;
    config::TFastIniFile ini{dir.File("Kalvet.ini")};
    base::MainThreadQueue queue;  // this thread is the main thread
    std::unique_ptr<MqttController> controller;
    std::vector<std::string> handed;
    int subscribed = 0;  // session notices to the test worker

    Station(uint16_t port, const std::string& password) {
        ini.WriteString("SETUP", "Server", "127.0.0.1");
        ini.WriteString("SETUP", "Port", std::to_string(port));
        ini.WriteString("SETUP", "Login", "station");
        ini.WriteString("SETUP", "PasswordMQTT", password);
        ini.WriteString("SETUP", "ApplicationID", "5");
        controller = std::make_unique<MqttController>(ini, dir.Path() + "/", nullptr,
                                                      base::SystemClock(), queue);
        controller->SetUplinkSink([this](int32_t sn, int rssi, double snr) {
            handed.push_back(std::to_string(sn) + " " + std::to_string(rssi) + " " +
                             std::to_string(static_cast<int>(snr * 10)));
            return true;
        });
        controller->SetSessionSink([this] { ++subscribed; });
    }
    ~Station() { controller->StopMqtt(); }

    bool WaitImage(int image, int ms = 10000) {
        return queue.DrainUntil([&] { return controller->ButtonImage() == image; }, ms);
    }
    // Publishes the device's uplink until the controller has handed it over.
    bool Deliver(sim::UplinkPublisher& publisher, uint32_t sn) {
        const size_t before = handed.size();
        for (int k = 0; k < 50; ++k) {
            publisher.Publish(sn, -61, 9.5);
            if (queue.DrainUntil([&] { return handed.size() > before; }, 200)) {
                return true;
            }
        }
        return false;
    }
};

sim::UplinkPublisher::Options Network(uint16_t port) {
    sim::UplinkPublisher::Options o;
    o.port = port;
    o.user = "network";
    o.password = "server-secret";
    o.application_id = "5";
    return o;
}

MosquittoProcess Broker() {
    return MosquittoProcess({{"station", "station-secret"}, {"network", "server-secret"}});
}

TEST(MosquittoTest, SessionSubscriptionAndUplinks) {
    MosquittoProcess broker = Broker();
    ASSERT_TRUE(broker.Ok());
    Station s(broker.Port(), "station-secret");
    s.controller->FirstShow();
    ASSERT_TRUE(s.WaitImage(kMqttImageSession));
    EXPECT_EQ(s.controller->SubscriptionTopic(), "application/5/device/+/rx");
    EXPECT_EQ(s.controller->ButtonHint(), "Отключиться от LoraWan сервера ...");
    EXPECT_EQ(s.controller->StatusPanel2(), "MQTT: подключён");
    // The test worker hears of the session once the broker took the subscription.
    EXPECT_TRUE(s.queue.DrainUntil([&] { return s.subscribed == 1; }, 5000));

    sim::UplinkPublisher network(Network(broker.Port()));
    ASSERT_TRUE(s.Deliver(network, 4711));
    EXPECT_EQ(s.handed.back(), "4711 -61 95");
    EXPECT_EQ(s.controller->StatusPanel2(), "Сообщение от БУС S/N: 4711 rssi=-61 snr=9");

    // The broker goes away and comes back: the worker reconnects and subscribes again.
    broker.Stop();
    ASSERT_TRUE(s.WaitImage(kMqttImageLinkDown));
    EXPECT_EQ(s.controller->StatusPanel2(), "MQTT: нет связи с сервером");
    ASSERT_TRUE(broker.Start());
    ASSERT_TRUE(s.WaitImage(kMqttImageSession, 20000));
    // The panel follows the session back instead of keeping the old text.
    EXPECT_EQ(s.controller->StatusPanel2(), "MQTT: подключён");
    EXPECT_TRUE(s.queue.DrainUntil([&] { return s.subscribed == 2; }, 5000));
    ASSERT_TRUE(s.Deliver(network, 4712));
    EXPECT_EQ(s.subscribed, 2);
    EXPECT_EQ(s.handed.back(), "4712 -61 95");
}

TEST(MosquittoTest, WrongPasswordRetriesAtABoundedRate) {
    MosquittoProcess broker = Broker();
    ASSERT_TRUE(broker.Ok());
    Station s(broker.Port(), "wrong");
    s.controller->FirstShow();  // with a client identifier: the password is what is refused
    // The broker's refusal in words, not a lost link.
    const std::string refused =
        "MQTT: сервер отказал в подключении — нет прав на подключение (not authorised)";
    EXPECT_TRUE(s.queue.DrainUntil([&] { return s.controller->StatusPanel2() == refused; }, 3000))
        << s.controller->StatusPanel2();
    s.queue.DrainUntil([] { return false; }, 3000);
    const int attempts = s.controller->Worker()->Attempts();
    EXPECT_GE(attempts, 3) << "it keeps trying";
    EXPECT_LE(attempts, 8) << "but spaced out, not thousands a second";
    EXPECT_NE(s.controller->ButtonImage(), kMqttImageSession);
    // A stop is answered at once, even while the worker waits between attempts.
    const auto t0 = std::chrono::steady_clock::now();
    s.controller->StopMqtt();
    EXPECT_LT(std::chrono::steady_clock::now() - t0, std::chrono::seconds(2));
    EXPECT_EQ(s.controller->ButtonImage(), kMqttImageStopped);
}

// Two stations with one client identifier (a copied Kalvet.ini): the broker
// hands the session to whichever connects last, so each one's session ends
// as soon as the other reconnects. Early ends count as failed attempts and
// the pauses grow, and the status bar names the likely cause.
TEST(MosquittoTest, TwoStationsWithOneClientIdBackOffAndSaySo) {
    MosquittoProcess broker = Broker();
    ASSERT_TRUE(broker.Ok());
    testing_support::TempDir dir;
    config::TFastIniFile ini{dir.File("Kalvet.ini")};
    ini.WriteString("SETUP", "Server", "127.0.0.1");
    ini.WriteString("SETUP", "Port", std::to_string(broker.Port()));
    ini.WriteString("SETUP", "Login", "station");
    ini.WriteString("SETUP", "PasswordMQTT", "station-secret");
    ini.WriteString("SETUP", "ClientID", "Client_1700000000");
    base::MainThreadQueue queue;
    MqttController a(ini, dir.Path() + "/", nullptr, base::SystemClock(), queue);
    MqttController b(ini, dir.Path() + "/", nullptr, base::SystemClock(), queue);
    a.StartMqtt();
    b.StartMqtt();
    const auto warned = [&] {
        return a.StatusPanel2() == kMqttPanelSameClientId ||
               b.StatusPanel2() == kMqttPanelSameClientId;
    };
    ASSERT_TRUE(queue.DrainUntil(warned, 30000))
        << a.StatusPanel2() << " / " << b.StatusPanel2() << "; attempts "
        << a.Worker()->Attempts() + b.Worker()->Attempts();
    const auto start = std::chrono::steady_clock::now();
    const int before = a.Worker()->Attempts() + b.Worker()->Attempts();
    queue.DrainUntil([] { return false; }, 4000);
    const int attempts = a.Worker()->Attempts() + b.Worker()->Attempts() - before;
    const auto seconds =
        std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    // Once the pauses have grown: about one attempt per station every 4 s.
    EXPECT_LE(attempts, static_cast<int>(seconds * 2) + 2)
        << "a few attempts a second at most, not hundreds";
    EXPECT_GE(a.Worker()->EarlyEnds() + b.Worker()->EarlyEnds(), TThreadMQTT::kEarlyEndsWarning);
    a.StopMqtt();
    // Alone with the identifier, the other station's session holds and the
    // text goes back to the plain one.
    EXPECT_TRUE(queue.DrainUntil(
        [&] {
            return b.StatusPanel2() == kMqttPanelSession && b.Worker()->EarlyEnds() == 0 &&
                   b.ButtonImage() == kMqttImageSession;
        },
        static_cast<int>(2 * TThreadMQTT::kShortSessionMs) + 5000))
        << b.StatusPanel2();
}

}  // namespace
}  // namespace lorawan
