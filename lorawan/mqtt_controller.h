#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <string>

#include "base/clock.h"
#include "base/main_thread_queue.h"
#include "config/fast_ini_file.h"
#include "lorawan/thread_mqtt.h"
#include "lorawan/uplink_parser.h"

namespace lorawan {

// MQTT button pictures.
inline constexpr int kMqttImageStopped = 0;
inline constexpr int kMqttImageStarting = 1;
inline constexpr int kMqttImageSession = 2;
inline constexpr int kMqttImageLinkDown = 3;

// Status panel 2 between uplinks.
inline constexpr const char* kMqttPanelSession = "MQTT: подключён";
inline constexpr const char* kMqttPanelLinkDown = "MQTT: нет связи с сервером";
inline constexpr const char* kMqttPanelSameClientId =
    "MQTT: сессия обрывается — вероятно, другой клиент использует тот же идентификатор "
    "(ClientID)";

// The broker refused the login: its CONNACK code (1..5) in words.
std::string MqttRefusalText(int code);

// The window's MQTT glue without the drawing: starts and stops the MQTT
// worker from the settings, answers its notifications (CONNECT once the link
// is up, SUBSCRIBE once the session stands) and watches the uplinks: the
// status text for every device, and the hand-over of the best gateway's
// signal to the test worker. Lives on the main thread.
class MqttController : public MqttEvents {
  public:
    // What the window shows; called on the main thread.
    struct View {
        virtual ~View() = default;
        virtual void MqttButtonChanged(int /*image*/, const std::string& /*hint*/) {}
        virtual void StatusPanel2Changed(const std::string& /*text*/) {}
    };
    // Hands an uplink to the test worker; it takes it only while a test runs
    // and for the device under test.
    using UplinkSink = std::function<bool(int32_t sn, int rssi, double snr)>;
    // Tells the test worker that a session stands (again) and the broker has
    // taken its subscription: uplinks sent before were lost.
    using SessionSink = std::function<void()>;

    MqttController(config::TFastIniFile& settings, std::string data_folder, View* view = nullptr,
                   base::Clock& clock = base::SystemClock(),
                   base::MainThreadQueue& queue = base::MainQueue());
    ~MqttController() override;

    void SetUplinkSink(UplinkSink sink) { sink_ = std::move(sink); }
    void SetSessionSink(SessionSink sink) { session_sink_ = std::move(sink); }

    // The window is first shown: makes sure a client identifier exists, starts.
    void FirstShow();
    void StartMqtt();
    void StopMqtt();
    void ButtonMqttClick();
    bool Running() const { return worker_ != nullptr; }

    // MqttEvents (main thread).
    void MqttLinkChanged(bool connected) override;
    void MqttSessionChanged(bool connected) override;
    void MqttMessageReceived(const MQTT_MESSAGE& message) override;
    void MqttSessionLasted() override;
    void MqttSubscribed() override;

    int ButtonImage() const { return image_; }
    const std::string& ButtonHint() const { return hint_; }
    const std::string& StatusPanel2() const { return panel2_; }
    const std::string& SubscriptionTopic() const { return topic_; }
    const UplinkInfo& LastUplink() const { return last_; }
    TThreadMQTT* Worker() { return worker_.get(); }

    // "Client_" + seconds since 1970.
    static std::string MakeClientId(uint64_t seconds);

  private:
    bool SameClientIdSuspected() const;
    void SetButton(int image, const std::string& hint);
    void SetPanel2(const std::string& text);

    config::TFastIniFile& settings_;
    std::string data_folder_;
    View* view_;
    base::Clock& clock_;
    base::MainThreadQueue& queue_;
    UplinkSink sink_;
    SessionSink session_sink_;
    std::unique_ptr<TThreadMQTT> worker_;
    std::string topic_;
    UplinkInfo last_;
    int image_ = kMqttImageStopped;
    std::string hint_;
    std::string panel2_;
};

}  // namespace lorawan
