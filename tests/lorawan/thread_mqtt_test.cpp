// The MQTT worker and its controller against a broker written in the test.
#include <gtest/gtest.h>

#include <atomic>
#include <condition_variable>
#include <mutex>
#include <thread>

#include "base/main_thread_queue.h"
#include "config/fast_ini_file.h"
#include "config/temp_dir.h"
#include "fake_broker.h"
#include "lorawan/mqtt_controller.h"

namespace lorawan {
namespace {

using Bytes = std::vector<uint8_t>;

// A broker that sends a packet one byte every few seconds: the operator's
// stop ends the worker's wait for the next byte instead of waiting for it
// (the whole packet would take up to 15 s a byte).
TEST(ThreadMqttTest, StopEndsTheWaitForATrickledPacket) {
    testing_support::FakeBroker broker;
    testing_support::TempDir dir;
    config::TFastIniFile ini(dir.File("Kalvet.ini"));
    ini.WriteString("SETUP", "Server", "127.0.0.1");
    ini.WriteString("SETUP", "Port", std::to_string(broker.Port()));
    ini.WriteString("SETUP", "ClientID", "c");
    ini.WriteString("SETUP", "LogMQTT", "1");
    base::MainThreadQueue queue;  // this thread is the main thread
    MqttController controller(ini, dir.Path() + "/", nullptr, base::SystemClock(), queue);
    controller.StartMqtt();
    ASSERT_TRUE(broker.Accept(5000));
    // The CONNECT comes once the controller has answered the link notification.
    Bytes connect;
    ASSERT_TRUE(queue.DrainUntil(
        [&] {
            const Bytes b = broker.ReadAll(0);
            connect.insert(connect.end(), b.begin(), b.end());
            return !connect.empty();
        },
        5000));
    ASSERT_EQ(connect[0], 0x10);
    // The first byte of the CONNACK; the worker's log shows when it has read
    // it and waits for the next one.
    broker.Write({0x20});
    ASSERT_TRUE(queue.DrainUntil(
        [&] {
            return testing_support::ReadBytes(dir.File("MQTT.log")).find("RCV: 1 bytes") !=
                   std::string::npos;
        },
        5000));

    // The broker's own pace: the next byte 5 s later, or once the test ends.
    std::mutex mutex;
    std::condition_variable cv;
    bool release = false;
    std::atomic<bool> next_sent{false};
    std::thread trickle([&] {
        std::unique_lock lock(mutex);
        cv.wait_for(lock, std::chrono::seconds(5), [&] { return release; });
        next_sent = true;
        broker.Write({0x02});
    });
    controller.StopMqtt();
    const bool stopped_first = !next_sent.load();
    {
        std::lock_guard lock(mutex);
        release = true;
    }
    cv.notify_all();
    trickle.join();
    EXPECT_TRUE(stopped_first) << "the stop waited for the broker's next byte";
    EXPECT_FALSE(controller.Running());
    EXPECT_EQ(controller.ButtonImage(), kMqttImageStopped);
}

}  // namespace
}  // namespace lorawan
