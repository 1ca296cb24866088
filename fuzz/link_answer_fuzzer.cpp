// Arbitrary answer bytes from the test unit, fed to the status exchange, the
// DALI fetch and the BUS-device answer check (through a whole BUS command):
// no crash and no read or write outside a buffer.
#include <cstdint>
#include <string>
#include <vector>

#include "base/virtual_clock.h"
#include "link/bus_device.h"
#include "link/test_unit_link.h"
#include "link/tu_frames.h"
#include "sim/scripted_com.h"

namespace {

// A link host that never asks to stop. It counts logged bytes instead of printing them, so the
// link still builds its log texts without producing any output.
class QuietHost : public tulink::LinkHost {
  public:
    void LogLine(const std::string& text) override { bytes += text.size(); }
    bool StopRequested() override { return false; }
    bool Terminated() override { return false; }
    base::WakeSignal& StopSignal() override { return stop; }
    size_t bytes = 0;
    base::WakeSignal stop;
};

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    // The first byte picks the exchange, so an empty input has nothing to pick with.
    if (size < 1) {
        return 0;
    }
    // The answer excludes the selector byte and may be empty.
    const std::vector<uint8_t> answer(data + 1, data + size);
    // The clock starts 256 ticks before the 32-bit wrap, so the link's time-outs are measured
    // across the overflow.
    base::VirtualClock clock(0xFFFFFF00u);  // across the wrap, too
    sim::ScriptedCom port(clock);
    port.SetTimeout(20);
    QuietHost host;
    tulink::TestUnitLink tu(port, clock, host);
    tu.SetReplyTimeout(50);
    tulink::BusDevice bus(tu);

    switch (data[0] % 4) {
        case 0:  // the status answer
            // The reply ignores what was written and answers any request with the fuzz bytes.
            port.SetReply(
                [&](const std::vector<uint8_t>&, sim::ScriptedCom& p) { p.Deliver(answer, 1); });
            tu.TuStatus();
            break;
        case 1:  // the fetch answer
            port.SetReply(
                [&](const std::vector<uint8_t>&, sim::ScriptedCom& p) { p.Deliver(answer, 1); });
            tu.TuDaliFetch();
            break;
        case 2:  // the handshake answer
            port.SetReply(
                [&](const std::vector<uint8_t>&, sim::ScriptedCom& p) { p.Deliver(answer, 1); });
            tu.HandshakeAttempt();
            break;
        default: {
            // A whole BUS command whose fetched frame is the fuzz input.
            tulink::TuStatusInfo waiting;
            // The status claims an answer is waiting, so the BUS command goes on to fetch the fuzz
            // frame.
            waiting.flags = tulink::kTuAnswerWaiting;
            std::vector<uint8_t> status(12);
            waiting.Encode(status.data());
            // At most 125 answer bytes go into the fetched frame; a longer input is cut.
            const std::vector<uint8_t> fetched = tulink::BuildTuFrame(
                tulink::kTuDaliFetch, answer.data(), answer.size() > 125 ? 125 : answer.size());
            // Requests are answered by their command byte. A written frame shorter than two bytes
            // gets no answer and so runs into the time-out.
            port.SetReply([&](const std::vector<uint8_t>& w, sim::ScriptedCom& p) {
                if (w.size() < 2)
                    return;
                if (w[1] == tulink::kTuDaliSend)
                    p.Deliver(tulink::BuildTuFrame(tulink::kTuDaliSend), 1);
                if (w[1] == tulink::kTuStatus)
                    p.Deliver(status, 1);
                if (w[1] == tulink::kTuDaliFetch)
                    p.Deliver(fetched, 1);
            });
            const uint8_t letters[] = {'s', 'c', 'x', 'r', 'd', 'z', 'u', 'p'};
            // The answer's first byte both picks the command and opens the fetched frame's data.
            // An empty answer picks 's'.
            switch (letters[(answer.empty() ? 0 : answer[0]) % 8]) {
                case 's':
                    bus.BusGetState(100);
                    break;
                case 'c':
                    bus.BusGetConfig(100);
                    break;
                case 'x':
                    bus.BusGetLoraStats(100);
                    break;
                case 'r':
                    bus.BusReadDay(100, 7);
                    break;
                case 'd':
                    bus.BusReadDays8(100, 7);
                    break;
                case 'z':
                    bus.BusWriteDay(100, 7);
                    break;
                case 'u':
                    bus.BusScheduleChecksum(100);
                    break;
                default:
                    bus.BusGetPosition(100);
                    break;
            }
            break;
        }
    }
    return 0;
}
