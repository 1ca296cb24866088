#pragma once

#include <cstdint>
#include <string>

#include "base/locked_queue.h"

namespace lorawan {

// Job kinds of the MQTT worker.
inline constexpr int kMqttJobConnect = 1;
inline constexpr int kMqttJobDisconnect = 2;
inline constexpr int kMqttJobSubscribe = 3;
inline constexpr int kMqttJobUnsubscribe = 4;
inline constexpr int kMqttJobPublish = 5;

// Connection parameters; empty texts are not sent.
struct MQTT_REGISTRATION_PARAMS {
    std::string client_id;
    std::string user;
    std::string password;
    std::string will_topic;
    std::string will_message;
    uint8_t will_qos = 0;
    uint8_t will_retain = 0;
};

// One job for the MQTT worker.
struct MQTT_TASK {
    int kind = 0;
    std::string topic;
    uint8_t data[1024] = {};
    int length = 0;
};

// The worker's job queue behind one lock.
class MQTT_TASK_LIST {
  public:
    void Push(const MQTT_TASK& task) { queue_.Push(task); }
    bool Pop(MQTT_TASK& task) { return queue_.Pop(task); }
    // Whether a job of this kind is queued.
    bool HasKind(int kind) {
        return queue_.Any([kind](const MQTT_TASK& t) { return t.kind == kind; });
    }
    void Clear() { queue_.Clear(); }

  private:
    base::LockedQueue<MQTT_TASK> queue_;
};

}  // namespace lorawan
