/*
 * Runs a TThreadMQTT worker for the program and turns its events into view updates and requests.
 * StartMqtt and StopMqtt create and destroy the worker, always one at a time; MqttLinkChanged
 * answers an up link with a connect request built from the settings, and MqttSessionChanged
 * answers a new session with a subscription. MqttSubscribed then calls session_sink_, and
 * MqttMessageReceived parses uplinks into panel text and the sink_ callback. image_, hint_ and
 * panel2_ hold what the view was last told.
 */
#include "lorawan/mqtt_controller.h"

#include <ctime>

#include "base/text_helpers.h"
#include "config/settings_catalog.h"

namespace lorawan {

namespace k = config::settings;

MqttController::MqttController(config::TFastIniFile& settings, std::string data_folder, View* view,
                               base::Clock& clock, base::MainThreadQueue& queue)
    : settings_(settings),
      data_folder_(std::move(data_folder)),
      view_(view),
      clock_(clock),
      queue_(queue) {}

MqttController::~MqttController() {
    StopMqtt();
}

std::string MqttRefusalText(int code) {
    static constexpr const char* kReasons[] = {
        "неподдерживаемая версия протокола",
        "идентификатор клиента (ClientID) отклонён",
        "сервер недоступен",
        "неверное имя пользователя или пароль",
        "нет прав на подключение (not authorised)",
    };
    // Codes 1 to 5 are the MQTT 3.1 CONNACK refusal codes, each mapped to its text; any other code
    // is shown by its number.
    const std::string reason =
        code >= 1 && code <= 5 ? kReasons[code - 1] : "код ответа " + std::to_string(code);
    return "MQTT: сервер отказал в подключении — " + reason;
}

std::string MqttController::MakeClientId(uint64_t seconds) {
    // Only the low 32 bits of the seconds are used: 5000000000 gives "Client_705032704".
    return "Client_" + std::to_string(static_cast<uint32_t>(seconds));
}

void MqttController::SetButton(int image, const std::string& hint) {
    image_ = image;
    hint_ = hint;
    if (view_) {
        view_->MqttButtonChanged(image, hint);
    }
}

void MqttController::SetPanel2(const std::string& text) {
    panel2_ = text;
    if (view_) {
        view_->StatusPanel2Changed(text);
    }
}

void MqttController::FirstShow() {
    // The id is made once and saved, so later runs connect with the same client id.
    if (config::ReadSetting(settings_, k::ClientID).empty()) {
        config::WriteSetting(settings_, k::ClientID,
                             MakeClientId(static_cast<uint64_t>(std::time(nullptr))));
        settings_.Save();
    }
    StartMqtt();
}

void MqttController::StartMqtt() {
    // Stopping first keeps at most one worker; the port text is parsed and truncated to 16 bits.
    StopMqtt();
    const std::string host = config::ReadSetting(settings_, k::Server);
    const auto port =
        static_cast<uint16_t>(base::TextToInt(config::ReadSetting(settings_, k::Port)));
    worker_ = std::make_unique<TThreadMQTT>(host, port, this, clock_, queue_);
    if (config::ReadSetting(settings_, k::LogMQTT)) {
        // The name is appended directly, so data_folder_ has to end with a path separator.
        worker_->OpenLog(data_folder_ + "MQTT.log");
    }
    worker_->Start();
    SetButton(kMqttImageStarting, "Остановить подключение к MQTT серверу...");
}

void MqttController::StopMqtt() {
    if (worker_) {
        // The worker is terminated and waited for before its object is destroyed; the destructor
        // relies on this too.
        worker_->Terminate();
        worker_->WaitFor();  // keeps serving the worker's last notifications
        worker_.reset();
        SetButton(kMqttImageStopped, "Начать подключение к MQTT серверу...");
        SetPanel2("MQTT: не подключён");
    }
}

void MqttController::ButtonMqttClick() {
    if (worker_) {
        StopMqtt();
    } else {
        StartMqtt();
    }
}

void MqttController::MqttLinkChanged(bool connected) {
    if (connected) {
        MQTT_REGISTRATION_PARAMS params;
        // Credentials are read afresh at each link-up, so edited settings apply from the next
        // connection.
        params.client_id = config::ReadSetting(settings_, k::ClientID);
        params.user = config::ReadSetting(settings_, k::Login);
        params.password = config::ReadSetting(settings_, k::PasswordMQTT);
        if (worker_) {
            worker_->RequestConnect(params);
        }
    } else {
        SetButton(kMqttImageLinkDown, "Остановить подключение к MQTT серверу...");
        // A refused login is no lost link: the broker says what to mend.
        const int refusal = worker_ ? worker_->Refusal() : 0;
        if (refusal != 0) {
            SetPanel2(MqttRefusalText(refusal));
        } else {
            SetPanel2(SameClientIdSuspected() ? kMqttPanelSameClientId : kMqttPanelLinkDown);
        }
    }
}

void MqttController::MqttSessionChanged(bool) {
    // The + wildcard matches any device: ApplicationID 7 gives "application/7/device/+/rx". The
    // bool argument is not used.
    topic_ = "application/" + config::ReadSetting(settings_, k::ApplicationID) + "/device/+/rx";
    if (worker_) {
        worker_->RequestSubscribe(topic_);
    }
    SetButton(kMqttImageSession, "Отключиться от LoraWan сервера ...");
    // The panel says so, or it would keep a text of the time the session was
    // down; a session that keeps being taken over is probably lost again soon.
    SetPanel2(SameClientIdSuspected() ? kMqttPanelSameClientId : kMqttPanelSession);
}

void MqttController::MqttSubscribed() {
    // Only now does the broker deliver: an uplink asked for earlier could
    // still be published before the subscription and be lost.
    if (session_sink_) {
        session_sink_();
    }
}

void MqttController::MqttSessionLasted() {
    // Clears only the same-client-id warning once the session has lasted; any other panel text
    // stays.
    if (panel2_ == kMqttPanelSameClientId) {
        SetPanel2(kMqttPanelSession);
    }
}

bool MqttController::SameClientIdSuspected() const {
    return worker_ && worker_->SameClientIdSuspected();
}

void MqttController::MqttMessageReceived(const MQTT_MESSAGE& message) {
    // The payload is not read as a C string; its length comes from message.length.
    const std::string_view payload(message.payload, static_cast<size_t>(message.length));
    UplinkInfo info;
    if (!ParseUplink(message.topic, payload, info)) {
        return;
    }
    last_ = info;
    SetPanel2(info.status_text);
    // Only an uplink with a best gateway reaches the sink, with that gateway's RSSI and SNR; a
    // message that fails to parse changes nothing.
    if (info.best >= 0 && sink_) {
        sink_(info.sn, info.rssi[info.best], info.snr[info.best]);
    }
}

}  // namespace lorawan
