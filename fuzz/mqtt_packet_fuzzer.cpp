// Arbitrary bytes from the broker, fed to the MQTT packet reader in chunk
// sizes the input chooses, with polls in between: no crash, no read or write
// outside a buffer, and every delivered message well-formed.
#include <sys/socket.h>
#include <unistd.h>

#include <cstdint>
#include <cstdlib>
#include <cstring>

#include "base/virtual_clock.h"
#include "lorawan/mqtt_client.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    if (size < 2) {
        return 0;
    }
    int fds[2];
    if (::socketpair(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0, fds) != 0) {
        return 0;
    }
    base::VirtualClock clock(0xFFFFF000u);
    lorawan::MQTTClient client(clock);
    client.SetByteWait(5);
    client.AdoptSession(fds[0]);
    lorawan::MQTT_MESSAGE message{};

    const uint8_t chunk_seed = data[0];
    size_t pos = 1;
    size_t k = 0;
    while (pos < size && client.State() == lorawan::kMqttSession) {
        const size_t chunk = 1 + (static_cast<size_t>(chunk_seed) * 31 + k * 17) % 97;
        const size_t n = pos + chunk > size ? size - pos : chunk;
        if (::send(fds[1], data + pos, n, MSG_DONTWAIT | MSG_NOSIGNAL) <= 0) {
            break;
        }
        pos += n;
        ++k;
        for (int p = 0; p < 3; ++p) {
            if (!client.Poll(message)) {
                break;
            }
            if (message.length != 0) {
                if (message.length < 0 || message.length >= 4096 ||
                    message.payload[message.length] != 0 || std::strlen(message.topic) > 255) {
                    std::abort();
                }
            }
        }
    }
    ::close(fds[1]);
    for (int p = 0; p < 20 && client.Poll(message); ++p) {
    }
    client.Close();
    return 0;
}
