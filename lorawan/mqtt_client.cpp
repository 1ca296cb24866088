/*
 * Implements a small MQTT client on one TCP connection that the owner drives by calling Poll. Open
 * starts the TCP connection (kMqttOpening), WaitOpen finishes it (kMqttOpen), Connect sends
 * CONNECT (kMqttConnecting), and Poll moves to kMqttSession on a zero CONNACK; Close returns to
 * kMqttClosed from any state. Outgoing bodies are built in packet_ from offset 5, and SendPacket
 * writes the header and length bytes just in front of them. Incoming bytes pass through fifo_ via
 * Fill, ReadByte and ReadPacket into the same packet_, which HandlePublish rewrites in place.
 * last_send_ and last_receive_ drive the keep-alive ping in Poll.
 */
#include "lorawan/mqtt_client.h"

#include <algorithm>
#include <cstring>
#include <vector>

namespace lorawan {
namespace {

// SendPacket puts the header and n length bytes at indexes 4-n to 4, so the frame ends up
// contiguous with a body that starts at 5; with the maximum of 4 length bytes it starts at 0.
constexpr size_t kBodyStart = 5;
constexpr size_t kMaxBody = MQTTClient::kBufferSize - kBodyStart;  // 16379

// Indexed by the upper four bits of the fixed header, so its 16 entries cover every value from 0
// to 15; used only for the log.
const char* const kTypeNames[16] = {
    "MQTTReserved - Reserved",
    "MQTTCONNECT - Client request to connect to Server",
    "MQTTCONNACK - Connect Acknowledgment",
    "MQTTPUBLISH - Publish message",
    "MQTTPUBACK - Publish Acknowledgment",
    "MQTTPUBREC - Publish Received (assured delivery part 1)",
    "MQTTPUBREL - Publish Release (assured delivery part 2)",
    "MQTTPUBCOMP - Publish Complete (assured delivery part 3)",
    "MQTTSUBSCRIBE - Client Subscribe request",
    "MQTTSUBACK - Subscribe Acknowledgment",
    "MQTTUNSUBSCRIBE - Client Unsubscribe request",
    "MQTTUNSUBACK - Unsubscribe Acknowledgment",
    "MQTTPINGREQ - PING Request",
    "MQTTPINGRESP - PING Response",
    "MQTTDISCONNECT - Client is Disconnecting",
    "MQTTReserved - Reserved",
};

}  // namespace

MQTTClient::MQTTClient(base::Clock& clock) : clock_(clock) {}

void MQTTClient::SetServer(const std::string& host, uint16_t port) {
    host_ = host;
    // A port of 0 selects the standard MQTT port 1883.
    port_ = port == 0 ? 1883 : port;
}

void MQTTClient::OpenLog(const std::string& file_name) {
    CloseLog();
    log_ = std::make_unique<config::SERIAL_LOG>(file_name);
    log_->Open(true);
    log_->show_characters = true;
}

void MQTTClient::CloseLog() {
    log_.reset();
}

void MQTTClient::Log(const std::string& text) {
    if (log_) {
        log_->WriteText(text);
    }
}

bool MQTTClient::Open() {
    // A connection that is opening, open or in session counts as success, so a repeated call never
    // starts a second one.
    if (state_ != kMqttClosed) {
        return true;
    }
    if (host_.empty()) {
        error_ = kMqttErrNoHost;
        return false;
    }
    error_ = 0;
    connack_code_ = 0;
    // This only starts the TCP connection; WaitOpen completes it, and Connect refuses to run
    // before then.
    if (!tcp_.Connect(host_, port_)) {
        error_ = kMqttErrStart;
        return false;
    }
    state_ = kMqttOpening;
    return true;
}

bool MQTTClient::WaitOpen(int timeout_ms, int wake_fd) {
    if (!tcp_.WaitConnected(timeout_ms, wake_fd)) {
        return false;
    }
    state_ = kMqttOpen;
    return true;
}

// Close first drops any earlier socket and buffered bytes; both timestamps restart so Poll does
// not ping at once.
void MQTTClient::AdoptSession(int socket) {
    Close();
    tcp_.Adopt(socket);
    state_ = kMqttSession;
    error_ = 0;
    last_send_ = last_receive_ = clock_.Tick();
    ping_pending_ = false;
}

void MQTTClient::Close() {
    tcp_.Close();
    // Bytes of the old connection must never be read as the new one's.
    fifo_.Reset();
    state_ = kMqttClosed;
}

// Example: 200 = 72 + 1 * 128, so the first byte is 72 | 0x80 = 0xC8, the second 0x01, and 2 is
// returned. The loop stops after four bytes, the format's maximum.
size_t MQTTClient::EncodeRemainingLength(uint32_t value, uint8_t* out) {
    size_t n = 0;
    do {
        uint8_t digit = value % 128;
        value /= 128;
        if (value > 0) {
            digit |= 0x80;
        }
        out[n++] = digit;
    } while (value > 0 && n < 4);
    return n;
}

// Appends to the body at offset pos and advances pos; when the bytes do not fit, nothing is
// written and pos stays put, so callers chain calls with && and stop at the first failure.
bool MQTTClient::PutBytes(size_t& pos, const void* data, size_t length) {
    if (pos + length > kMaxBody) {
        return false;  // an outgoing body must fit the buffer
    }
    if (length > 0) {
        std::memcpy(packet_.data() + kBodyStart + pos, data, length);
    }
    pos += length;
    return true;
}

bool MQTTClient::PutString(size_t& pos, const std::string& text) {
    // MQTT strings carry a 2-byte big-endian length, so longer text is cut to 65535 bytes;
    // "MQIsdp" goes out as 00 06 followed by its six characters.
    const size_t n = text.size() > 0xFFFF ? 0xFFFF : text.size();
    const uint8_t len[2] = {static_cast<uint8_t>(n >> 8), static_cast<uint8_t>(n)};
    return PutBytes(pos, len, 2) && PutBytes(pos, text.data(), n);
}

bool MQTTClient::SendPacket(uint8_t header, size_t body_length, size_t secret_at,
                            size_t secret_count) {
    uint8_t len[4];
    const size_t n = EncodeRemainingLength(static_cast<uint32_t>(body_length), len);
    // Example: a 200-byte body needs n = 2, so start = 2: the header sits at 2, the length bytes
    // at 3 and 4, and the body at 5.
    const size_t start = 4 - n;
    packet_[start] = header;
    std::memcpy(packet_.data() + start + 1, len, n);
    const size_t total = body_length + n + 1;
    if (log_) {
        Log("SEND: " + std::to_string(total));
        std::vector<uint8_t> shown(packet_.data() + start, packet_.data() + start + total);
        // Only the copy for the log is masked; the offset skips the header and the n length bytes
        // to reach body position secret_at. With secret_count 0 nothing changes.
        std::fill_n(shown.begin() + static_cast<std::ptrdiff_t>(n + 1 + secret_at), secret_count,
                    '*');
        log_->WriteSent(shown.data(), total);
    }
    const bool ok = tcp_.Send(packet_.data() + start, total);
    // Every send attempt is stamped, whatever its result, for the keep-alive check in Poll.
    last_send_ = clock_.Tick();
    return ok;
}

// Sends bytes that are not in packet_ and leaves last_send_ alone; callers stamp it themselves
// where needed.
void MQTTClient::SendRaw(const uint8_t* bytes, size_t count, bool log) {
    if (log && log_) {
        log_->WriteSent(bytes, count);
    }
    tcp_.Send(bytes, count);
}

bool MQTTClient::Connect(const std::string& client_id, const std::string& user,
                         const std::string& password, const std::string& will_topic,
                         uint8_t will_qos, bool will_retain, const std::string& will_message) {
    if (state_ != kMqttOpen) {
        return false;
    }
    error_ = 0;
    connack_code_ = 0;
    packet_id_ = 1;
    // Bit 1 is clean session; a will adds 0x04, its QoS in bits 3 and 4 (times 8) and retain 0x20,
    // so QoS 1 retained gives 0x2E. The password bit 0x40 is set only together with the user bit
    // 0x80.
    uint8_t flags = 0x02;  // clean session
    if (!will_topic.empty()) {
        flags |= static_cast<uint8_t>(0x04 | (will_qos & 0x03) * 8 | (will_retain ? 32 : 0));
    }
    if (!user.empty()) {
        flags |= 0x80;
        if (!password.empty()) {
            flags |= 0x40;
        }
    }
    size_t pos = 0;
    size_t secret_at = 0;
    size_t secret_count = 0;
    // Protocol level 3, then the flags, then a keep-alive of 0x000F = 15 seconds, matching
    // kKeepAliveMs.
    const uint8_t level_flags_keepalive[4] = {0x03, flags, 0x00, 0x0F};
    bool ok = PutString(pos, "MQIsdp") && PutBytes(pos, level_flags_keepalive, 4) &&
              PutString(pos, client_id);
    if (ok && !will_topic.empty()) {
        ok = PutString(pos, will_topic) && PutString(pos, will_message);
    }
    if (ok && !user.empty()) {
        ok = PutString(pos, user);
        if (ok && !password.empty()) {
            // Skipping the 2-byte length masks only the password characters in the log, and
            // secret_count is the number actually written.
            secret_at = pos + 2;  // after the length
            ok = PutString(pos, password);
            secret_count = pos - secret_at;
        }
    }
    if (ok) {
        SendPacket(0x10, pos, secret_at, secret_count);
    }
    // Poll now waits for the CONNACK and gives up once kKeepAliveMs have passed since this stamp.
    last_send_ = last_receive_ = clock_.Tick();
    state_ = kMqttConnecting;
    return true;
}

bool MQTTClient::Publish(const std::string& topic, const void* data, size_t length, bool retain) {
    if (state_ != kMqttSession) {
        return false;
    }
    size_t pos = 0;
    if (!PutString(pos, topic) || !PutBytes(pos, data, length)) {
        return false;
    }
    // 0x30 is PUBLISH at QoS 0 and 0x31 adds the retain bit; QoS 0 carries no packet id, so the
    // body is the topic followed by the data.
    return SendPacket(retain ? 0x31 : 0x30, pos);
}

uint16_t MQTTClient::NextPacketId() {
    if (++packet_id_ == 0) {
        // After 65535 the increment wraps to 0, which is skipped, so the next id is 1.
        packet_id_ = 1;  // never 0
    }
    return packet_id_;
}

bool MQTTClient::Subscribe(const std::string& filter) {
    if (state_ != kMqttSession) {
        return false;
    }
    size_t pos = 0;
    const uint16_t next = NextPacketId();
    const uint8_t id[2] = {static_cast<uint8_t>(next >> 8), static_cast<uint8_t>(next)};
    const uint8_t qos = 0;
    // The body is the packet id, the filter and the requested QoS 0; 0x82 is SUBSCRIBE with its
    // required flag bits 0010.
    if (!PutBytes(pos, id, 2) || !PutString(pos, filter) || !PutBytes(pos, &qos, 1)) {
        return false;
    }
    return SendPacket(0x82, pos);
}

bool MQTTClient::Unsubscribe(const std::string& filter) {
    if (state_ != kMqttSession) {
        return false;
    }
    size_t pos = 0;
    const uint16_t next = NextPacketId();
    const uint8_t id[2] = {static_cast<uint8_t>(next >> 8), static_cast<uint8_t>(next)};
    if (!PutBytes(pos, id, 2) || !PutString(pos, filter)) {
        return false;
    }
    // 0xA2 is UNSUBSCRIBE with the same required flag bits; it has no QoS byte.
    return SendPacket(0xA2, pos);
}

void MQTTClient::Disconnect() {
    // DISCONNECT is only a fixed header with a remaining length of 0.
    const uint8_t bytes[2] = {0xE0, 0x00};
    tcp_.Send(bytes, 2);
    last_send_ = last_receive_ = clock_.Tick();
    Close();
}

size_t MQTTClient::Fill(int wait_ms) {
    // While any byte is still buffered, nothing is read, so the socket is only read once the
    // buffer has been drained.
    if (fifo_.Count() > 0) {
        return fifo_.Count();
    }
    // Resetting the empty buffer starts it again at its beginning with its full capacity.
    fifo_.Reset();
    if (!tcp_.WaitReady(true, false, false, wait_ms)) {
        return 0;
    }
    const int waiting = tcp_.BytesAvailable();
    if (waiting > 0) {
        // Take at most what fits; the rest stays in the socket for the next
        // Fill, so a burst never loses a byte.
        const size_t n = std::min(static_cast<size_t>(waiting), fifo_.Capacity());
        Log("RCV: " + std::to_string(n) + " bytes");
        if (!tcp_.Receive(fifo_.Storage(), n)) {
            error_ = kMqttErrRead;
            Log("ERROR: read error");
            return 0;
        }
        fifo_.SetFilled(n);
        if (log_) {
            log_->WriteReceived(fifo_.Storage(), n);
        }
        return n;
    }
    // The socket was reported readable, yet no bytes are waiting: a failing one-byte read is taken
    // as the server closing, anything else as a socket error.
    uint8_t byte = 0;
    if (!tcp_.Receive(&byte, 1)) {
        error_ = kMqttErrDisconnected;
        Log("ERROR: server disconnected");
    } else {
        error_ = kMqttErrSocket;
        Log("ERROR: socket error");
    }
    return 0;
}

bool MQTTClient::ReadByte(uint8_t& byte) {
    // The loop ends when a byte arrives, an error is set, the stop callback says stop, or
    // byte_wait_ms_ has passed since this start; each wait is capped at the time left, so with
    // 14000 of 15000 ms spent it waits at most 1000 ms.
    const uint32_t start = clock_.Tick();
    bool got = false;
    bool woken = false;  // the signal was taken here: handed back at the end
    while (true) {
        if (Fill(0) > 0) {
            got = fifo_.Get(byte);
            break;
        }
        if (error_ != 0) {
            break;
        }
        // A broker that trickles a packet byte by byte must not hold a stop
        // for 15 s a byte. Taken before the look, so a later request wakes
        // the wait below.
        if (stop_signal_ != nullptr) {
            woken = stop_signal_->Take() || woken;
            if (stopped_ && stopped_()) {
                error_ = kMqttErrStopped;
                Log("STOPPED");
                break;
            }
        }
        const uint32_t spent = base::Elapsed(start, clock_.Tick());
        if (spent >= byte_wait_ms_) {
            break;
        }
        WaitForByte(byte_wait_ms_ - spent);
    }
    // The signal is raised again once, however many times Take consumed it inside the loop.
    if (woken) {
        stop_signal_->Raise();  // a queued job's wake, for the owner's idle wait
    }
    return got;
}

void MQTTClient::WaitForByte(uint32_t ms) {
    if (clock_.RealTime()) {
        tcp_.WaitReadableOr(stop_signal_ != nullptr ? stop_signal_->Fd() : -1,
                            static_cast<int>(ms));
    } else {
        clock_.Sleep(1);
    }
}

// Reads the header into packet_[0], the length bytes into packet_[1] onward and the body after
// them; returns the total bytes read, or 0 on failure, and leaves the count of length bytes in
// length_bytes for HandlePublish.
size_t MQTTClient::ReadPacket(size_t& length_bytes) {
    length_bytes = 0;
    if (!ReadByte(packet_[0])) {
        return 0;
    }
    uint32_t value = 0;
    uint32_t factor = 1;
    uint8_t b = 0;
    do {
        // A fifth length byte exceeds the format's maximum of four. Example: 0xC8 0x01 gives 72 +
        // 1 * 128 = 200 with length_bytes 2.
        if (length_bytes == 4 || !ReadByte(b)) {
            if (length_bytes == 4) {
                error_ = kMqttErrBadLength;
            }
            return 0;
        }
        packet_[1 + length_bytes] = b;
        value += (b & 0x7Fu) * factor;
        factor *= 128;
        ++length_bytes;
    } while ((b & 0x80) != 0);
    if (log_) {
        Log("Remaining Length=" + std::to_string(value));
        Log("lengthLength=" + std::to_string(length_bytes));
    }
    if (value > 0xFFFF) {
        // Packets this long do not occur on this link: a broken stream.
        error_ = kMqttErrBadLength;
        Log("ERROR: too long");
        return 0;
    }
    size_t index = 1 + length_bytes;
    for (uint32_t i = 0; i < value; ++i, ++index) {
        if (!ReadByte(b)) {
            return 0;
        }
        // Bytes past the buffer are still read and dropped so the stream stays aligned on the next
        // packet; the returned index then exceeds kBufferSize, which HandlePublish refuses.
        if (index < kBufferSize) {
            packet_[index] = b;
        }
    }
    return index;
}

void MQTTClient::HandlePublish(size_t total, size_t k, MQTT_MESSAGE& message) {
    // Every length from the wire is checked against what was received.
    if (total > kBufferSize || total < k + 3) {
        return;  // cut to the buffer (or no room for a topic length): not delivered
    }
    // k is the count of length bytes, so the topic length sits at k + 1 and k + 2 and the topic
    // starts at k + 3.
    const size_t topic_length = (size_t{packet_[k + 1]} << 8) | packet_[k + 2];
    // QoS sits in bits 1 and 2 of the header; QoS 1 adds a 2-byte packet id after the topic, which
    // the PUBACK echoes.
    const bool qos1 = (packet_[0] & 0x06) == 0x02;
    const size_t topic_end = k + 3 + topic_length;
    const size_t payload_start = topic_end + (qos1 ? 2 : 0);
    if (topic_length == 0 || payload_start > total) {
        return;
    }
    // The topic moves one byte left over its low length byte, and a 0 goes after it. Example: k =
    // 1 and topic "ab" at 4 and 5 end up at 3 and 4 with the 0 at 5, leaving the packet id at
    // topic_end = 6 intact.
    std::memmove(packet_.data() + k + 2, packet_.data() + k + 3, topic_length);
    packet_[k + 2 + topic_length] = 0;
    if (qos1) {
        // 0x40 with remaining length 2 is PUBACK; it is sent before the payload size check, so an
        // oversized payload is acknowledged too.
        const uint8_t ack[4] = {0x40, 0x02, packet_[topic_end], packet_[topic_end + 1]};
        tcp_.Send(ack, 4);
        last_send_ = clock_.Tick();
    }
    const size_t payload_length = total - payload_start;
    // Zeroing leaves a 0 after the payload and keeps length at 0 when the payload is 4096 bytes or
    // more, which marks the record as holding no message; the topic is cut to 255 characters.
    std::memset(&message, 0, sizeof message);
    if (payload_length < sizeof message.payload) {
        std::memcpy(message.payload, packet_.data() + payload_start, payload_length);
        const size_t n = std::min(topic_length, sizeof message.topic - 1);
        std::memcpy(message.topic, packet_.data() + k + 2, n);
        message.length = static_cast<int>(payload_length);
    }
}

bool MQTTClient::Poll(MQTT_MESSAGE& message) {
    if (state_ == kMqttClosed) {
        return false;
    }
    message.length = 0;
    if (state_ == kMqttConnecting) {
        // Closing only when nothing arrives within 1 ms and kKeepAliveMs have passed since Connect
        // stamped last_receive_.
        if (Fill(1) == 0 && base::Elapsed(last_receive_, clock_.Tick()) > kKeepAliveMs) {
            error_ = kMqttErrNoConnack;
            Close();
            return false;
        }
        size_t k = 0;
        const size_t total = ReadPacket(k);
        // A CONNACK is four bytes, 20 02 flags code, with the return code at index 3; 0 accepts,
        // anything else is kept in connack_code_ before closing.
        if (total == 4 && packet_[3] == 0) {
            state_ = kMqttSession;
            last_receive_ = clock_.Tick();
            ping_pending_ = false;
            return true;
        }
        if (total == 4) {
            connack_code_ = packet_[3];
        }
        Close();
        return false;
    }

    // When either direction has been quiet past 15 s, one PINGREQ goes out and both stamps
    // restart; if that ping is still unanswered at the next expiry, the connection is closed.
    const uint32_t now = clock_.Tick();
    if (base::Elapsed(last_receive_, now) > kKeepAliveMs ||
        base::Elapsed(last_send_, now) > kKeepAliveMs) {
        if (ping_pending_) {
            Log("COSED BY PING TIMEOUT");
            error_ = kMqttErrPingTimeout;
            Close();
            return false;
        }
        Log("PING REQ SENT");
        const uint8_t ping[2] = {0xC0, 0x00};
        SendRaw(ping, 2, true);
        last_send_ = last_receive_ = now;
        ping_pending_ = true;
    }
    if (Fill(0) > 0) {
        size_t k = 0;
        const size_t total = ReadPacket(k);
        if (total != 0) {
            last_receive_ = clock_.Tick();
            // Any packet proves the connection alive: a PINGRESP queued behind
            // a backlog of uplinks must not count as missing.
            ping_pending_ = false;
            // Only the upper four bits name the type; PUBLISH keeps QoS, retain and dup in the
            // lower bits, so 0x32 still matches 0x30.
            const uint8_t type = packet_[0] & 0xF0;
            Log(kTypeNames[type >> 4]);
            switch (type) {
                case 0x30:
                    Log("MQTTPUBLISH");
                    HandlePublish(total, k, message);
                    break;
                case 0xC0: {
                    Log("PING: request");
                    const uint8_t pong[2] = {0xD0, 0x00};
                    SendRaw(pong, 2, true);
                    break;
                }
                case 0xD0:
                    Log("PING: response");
                    ping_pending_ = false;
                    break;
                case 0x90:
                    // Counts every SUBACK, whatever return codes it carries.
                    ++subacks_;
                    break;
                default:
                    break;
            }
        }
    }
    // Read errors from Fill set error_ without closing, so this returns false while State() stays
    // as it was.
    return error_ == 0;
}

}  // namespace lorawan
