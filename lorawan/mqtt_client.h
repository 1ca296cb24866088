#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <functional>
#include <memory>
#include <string>

#include "base/clock.h"
#include "base/wake_signal.h"
#include "config/fifo_buf.h"
#include "config/serial_log.h"
#include "lorawan/tcp_client.h"

namespace lorawan {

// One received PUBLISH.
struct MQTT_MESSAGE {
    char topic[256];     // NUL-terminated, at most 255 characters
    char payload[4096];  // the payload bytes, a 0 after them
    int length;          // payload bytes; 0: no message in this record
};

// Client states.
inline constexpr int kMqttClosed = 0;
inline constexpr int kMqttOpening = 1;
inline constexpr int kMqttOpen = 2;
inline constexpr int kMqttConnecting = 3;
inline constexpr int kMqttSession = 4;

// Client errors.
inline constexpr int kMqttErrStart = 1;
inline constexpr int kMqttErrNoConnack = 3;
inline constexpr int kMqttErrRead = 4;
inline constexpr int kMqttErrDisconnected = 5;
inline constexpr int kMqttErrSocket = 6;
inline constexpr int kMqttErrBadLength = 7;
inline constexpr int kMqttErrPingTimeout = 9;
inline constexpr int kMqttErrNoHost = 10;
inline constexpr int kMqttErrStopped = 11;  // the owner asked to stop inside a wait

// The program's own minimal MQTT 3.1 ("MQIsdp") client over one TTCPClient:
// CONNECT with clean session, keep-alive 15 s, SUBSCRIBE/UNSUBSCRIBE at QoS 0,
// PUBLISH at QoS 0, reception at QoS 0 and 1 (answered with PUBACK). No
// thread of its own: the owner calls Poll in a loop. Fixed buffers, no
// allocation per packet.
class MQTTClient {
  public:
    static constexpr size_t kBufferSize = 16384;
    static constexpr uint32_t kKeepAliveMs = 15000;
    static constexpr uint32_t kByteWaitMs = 15000;

    explicit MQTTClient(base::Clock& clock = base::SystemClock());

    void SetServer(const std::string& host, uint16_t port);
    bool Open();
    // Waits for the TCP connection, at most timeout_ms or until wake_fd is
    // readable (Tcp().Woken()).
    bool WaitOpen(int timeout_ms, int wake_fd = -1);
    void Close();
    bool Connect(const std::string& client_id, const std::string& user, const std::string& password,
                 const std::string& will_topic, uint8_t will_qos, bool will_retain,
                 const std::string& will_message);
    bool Poll(MQTT_MESSAGE& message);
    bool Publish(const std::string& topic, const void* data, size_t length, bool retain);
    bool Subscribe(const std::string& filter);
    bool Unsubscribe(const std::string& filter);
    void Disconnect();
    void OpenLog(const std::string& file_name);
    void CloseLog();

    int State() const { return state_; }
    int Error() const { return error_; }
    uint8_t ConnackCode() const { return connack_code_; }
    uint16_t PacketId() const { return packet_id_; }
    // SUBACK packets received so far (the broker has taken a subscription).
    uint32_t SubAcks() const { return subacks_; }
    void SetPacketId(uint16_t id) { packet_id_ = id; }
    TTCPClient& Tcp() { return tcp_; }
    // Waits up to ms of real time for bytes from the broker or for wake_fd
    // (idle waiting).
    void WaitForData(int wake_fd, int ms) {
        if (fifo_.Count() == 0 && tcp_.HasSocket()) {
            tcp_.WaitReadableOr(wake_fd, ms);
        }
    }
    // How long a packet's missing byte is waited for (15 s; tests shorten it).
    void SetByteWait(uint32_t ms) { byte_wait_ms_ = ms; }
    // The owner's stop request: the wait for a packet's missing bytes also
    // wakes on signal and ends (error kMqttErrStopped) once stopped() says so.
    void SetStop(base::WakeSignal* signal, std::function<bool()> stopped) {
        stop_signal_ = signal;
        stopped_ = std::move(stopped);
    }
    // Starts a session on a connected socket without the handshake (tests).
    void AdoptSession(int socket);

    // MQTT remaining length: 7 bits a byte, least significant first; returns
    // the number of bytes written (1..4).
    static size_t EncodeRemainingLength(uint32_t value, uint8_t* out);

  private:
    bool PutString(size_t& pos, const std::string& text);
    bool PutBytes(size_t& pos, const void* data, size_t length);
    // The log shows the body bytes [secret_at, secret_at + secret_count) as
    // "*" (the CONNECT password).
    bool SendPacket(uint8_t header, size_t body_length, size_t secret_at = 0,
                    size_t secret_count = 0);
    uint16_t NextPacketId();
    void SendRaw(const uint8_t* bytes, size_t count, bool log);
    size_t Fill(int wait_ms);
    bool ReadByte(uint8_t& byte);
    // Waits up to ms for bytes from the broker or the stop signal (the
    // steady clock), or steps a test clock by 1 ms.
    void WaitForByte(uint32_t ms);
    size_t ReadPacket(size_t& length_bytes);
    void HandlePublish(size_t total, size_t k, MQTT_MESSAGE& message);
    void Log(const std::string& text);

    base::Clock& clock_;
    TTCPClient tcp_;
    std::string host_;
    uint16_t port_ = 1883;
    config::FifoBuf fifo_;
    std::array<uint8_t, kBufferSize> packet_{};
    uint16_t packet_id_ = 0;
    uint32_t last_send_ = 0;
    uint32_t last_receive_ = 0;
    bool ping_pending_ = false;
    std::unique_ptr<config::SERIAL_LOG> log_;
    int state_ = kMqttClosed;
    int error_ = 0;
    uint8_t connack_code_ = 0;
    uint32_t byte_wait_ms_ = kByteWaitMs;
    uint32_t subacks_ = 0;
    base::WakeSignal* stop_signal_ = nullptr;
    std::function<bool()> stopped_;
};

}  // namespace lorawan
