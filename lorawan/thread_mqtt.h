#pragma once

#include <atomic>
#include <cstdint>
#include <memory>
#include <mutex>
#include <string>

#include "base/clock.h"
#include "base/thread.h"
#include "base/wake_signal.h"
#include "lorawan/mqtt_client.h"
#include "lorawan/mqtt_task_list.h"

namespace lorawan {

// Notifications of the MQTT worker; each runs on the main thread while the
// worker waits.
class MqttEvents {
  public:
    virtual ~MqttEvents() = default;
    virtual void MqttLinkChanged(bool connected) = 0;
    virtual void MqttSessionChanged(bool connected) = 0;
    virtual void MqttMessageReceived(const MQTT_MESSAGE& message) = 0;
    // A session after repeated early ends (SameClientIdSuspected) has lasted
    // kShortSessionMs: the suspicion no longer holds.
    virtual void MqttSessionLasted() {}
    // The broker has taken a subscription (SUBACK): from now on it delivers.
    virtual void MqttSubscribed() {}
};

// Worker status values.
inline constexpr int kMqttStatusIdle = 0;
inline constexpr int kMqttStatusStarting = 1;
inline constexpr int kMqttStatusStartFailed = 2;
inline constexpr int kMqttStatusLinkUp = 3;

// The MQTT worker: keeps the connection to the broker alive, reconnects when
// it breaks, runs queued jobs and hands every received message to the window.
// A lost session is retried at once; attempts that keep failing (refused
// CONNACK, connection refused, a session that ends within kShortSessionMs)
// are spaced out, up to kMaxBackoffMs apart.
class TThreadMQTT : public base::Thread {
  public:
    static constexpr uint32_t kFirstBackoffMs = 250;
    static constexpr uint32_t kMaxBackoffMs = 4000;
    // Idle waits end on a packet, a job or a stop; this only bounds them.
    static constexpr int kIdleWaitMs = 1000;
    // How long a TCP connection attempt may take.
    static constexpr int kConnectWaitMs = 2000;
    // A session that ends sooner after it was accepted counts as a failed
    // attempt: two stations with one client identifier take the session
    // from each other at once, as soon as either reconnects. Longer than the
    // longest pause, so such sessions stay short when both pause that long.
    static constexpr uint32_t kShortSessionMs = 5000;
    static_assert(kShortSessionMs > kMaxBackoffMs);
    // Early ends in a row after which the window names the likely cause.
    static constexpr int kEarlyEndsWarning = 3;

    TThreadMQTT(const std::string& host, uint16_t port, MqttEvents* events,
                base::Clock& clock = base::SystemClock(),
                base::MainThreadQueue& queue = base::MainQueue());
    ~TThreadMQTT() override;

    void OpenLog(const std::string& file_name) { client_.OpenLog(file_name); }
    // False (and nothing queued) while a connect job is still waiting.
    bool RequestConnect(const MQTT_REGISTRATION_PARAMS& params);
    void RequestSubscribe(const std::string& topic);
    void RequestPublish(const std::string& topic, const void* data, size_t length);
    void DetachEvents() { events_.store(nullptr); }

    void Terminate() override {
        base::Thread::Terminate();
        wake_.Raise();
    }

    int Status() const { return status_.load(); }
    bool IsConnected() const { return connected_.load(); }
    // Connection attempts made (TCP starts), for figures and tests.
    int Attempts() const { return attempts_.load(); }
    // Sessions in a row that ended within kShortSessionMs.
    int EarlyEnds() const { return early_ends_.load(); }
    // Another client probably uses the same identifier.
    bool SameClientIdSuspected() const { return EarlyEnds() >= kEarlyEndsWarning; }
    // The broker's refusal code of the last CONNECT (its CONNACK, 1..5); 0
    // when it was not refused. Set before the link-down notification.
    int Refusal() const { return refusal_.load(); }
    MQTTClient& Client() { return client_; }

  protected:
    void Execute() override;

  private:
    void NotifyLink(bool connected);
    void ProcessJobs();
    bool Backoff(int failures);

    std::atomic<bool> connected_{false};
    bool connect_pending_ = false;
    base::Clock& clock_;
    MQTTClient client_;
    std::mutex params_mutex_;
    MQTT_REGISTRATION_PARAMS params_;
    MQTT_MESSAGE message_{};
    MQTT_TASK_LIST tasks_;
    base::WakeSignal wake_;  // raised by every queued job and by Terminate
    std::atomic<int> status_{kMqttStatusIdle};
    std::atomic<int> attempts_{0};
    std::atomic<int> early_ends_{0};
    std::atomic<int> refusal_{0};
    std::atomic<MqttEvents*> events_;
};

}  // namespace lorawan
