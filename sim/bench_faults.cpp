/*
 * Holds the simulator's catalogue of faults: for each fault, the name that selects it and a
 * description of what it makes the simulated bench do. A compile-time check keeps the table in the
 * order of the enumeration. That order lets FaultName index the table directly, while FaultNamed
 * searches it by name.
 */
#include "sim/bench_faults.h"

namespace sim {

namespace {

// Entry k must describe the enumerator whose value is k; a missing or misplaced entry makes the
// static_assert below fail.
constexpr std::array<FaultInfo, kFaultCount> kFaults = {{
    {Fault::kTuSilent, "tu-silent", "the test unit answers nothing"},
    {Fault::kTuShort, "tu-short", "its answers lack their last byte"},
    {Fault::kTuBadChecksum, "tu-bad-checksum", "its answers carry a wrong checksum"},
    {Fault::kTuWrongFetch, "tu-wrong-fetch", "the \"A\" answer carries another command byte"},
    {Fault::kDaliNoAnswer, "dali-no-answer", "the device never answers (answer-waiting never set)"},
    {Fault::kBusWrongCommand, "bus-wrong-command",
     "the device answers with another command letter"},
    {Fault::kBusBadChecksum, "bus-bad-checksum", "the device's checksum is the two's complement"},
    {Fault::kWrongDayEcho, "wrong-day-echo", "\"z\", \"d\", \"y\" echo the next day"},
    {Fault::kU220Low, "u220-low", "the test unit measures 170 V"},
    {Fault::kULow, "u-low", "the device measures 195 V"},
    {Fault::kUHigh, "u-high", "the device measures 265 V"},
    {Fault::kOvervoltage, "overvoltage", "the device flags its supply as too high"},
    {Fault::kLightLow, "light-low", "open light level 100"},
    {Fault::kLightCoveredHigh, "light-covered-high", "covered light level 60"},
    {Fault::kI0Low, "i0-low", "quiescent current 4 mA"},
    {Fault::kI0High, "i0-high", "quiescent current 42 mA"},
    {Fault::kILow, "i-low", "load current 60 mA"},
    {Fault::kIHigh, "i-high", "load current 130 mA"},
    {Fault::kRelayStuck, "relay-stuck", "the device's relay does not switch: DIMM stays 0"},
    {Fault::kU10Low, "u10-low", "MOSO output 300 units low at every level"},
    {Fault::kU10High, "u10-high", "MOSO output 300 units high at every level"},
    {Fault::kMoso128Low, "moso128-low", "MOSO DIMM 128 reads 1600"},
    {Fault::kMoso128High, "moso128-high", "MOSO DIMM 128 reads 1900"},
    {Fault::kMoso1Low, "moso1-low", "MOSO DIMM 1 reads 1000"},
    {Fault::kMoso1High, "moso1-high", "MOSO DIMM 1 reads 1250"},
    {Fault::kPhilipsLow, "philips-low", "PHILIPS DIMM 128 reads 3300"},
    {Fault::kPhilipsHigh, "philips-high", "PHILIPS DIMM 128 reads 3800"},
    {Fault::kNeverJoins, "never-joins", "the device never joins the network"},
    {Fault::kWeakRssi, "weak-rssi", "the device's receiver reports -115 dB, SNR -7"},
    {Fault::kWeakUplink, "weak-uplink", "the network hears the device at -118 dB"},
    {Fault::kNoAccel, "no-accel", "the accelerometer never reports"},
    {Fault::kNoGpsFix, "no-gps-fix", "the GPS never gets a fix"},
    {Fault::kOldVersion, "old-version", "the device runs software 3.0"},
}};

// Evaluated at compile time; returns false at the first entry whose fault value differs from its
// position.
constexpr bool InEnumOrder() {
    for (size_t k = 0; k < kFaults.size(); ++k) {
        if (static_cast<size_t>(kFaults[k].fault) != k) {
            return false;
        }
    }
    return true;
}
static_assert(InEnumOrder(), "the fault table follows the enumeration");

}  // namespace

// Gives callers the whole table, in enumeration order.
const std::array<FaultInfo, kFaultCount>& FaultTable() {
    return kFaults;
}

// A linear search by exact, case-sensitive name: "tu-silent" finds kTuSilent, while "TU-SILENT" or
// an unknown name gives nullopt.
std::optional<Fault> FaultNamed(std::string_view name) {
    for (const FaultInfo& f : kFaults) {
        if (name == f.name) {
            return f.fault;
        }
    }
    return std::nullopt;
}

// Direct indexing relies on the order checked above, so kTuSilent gives "tu-silent".
const char* FaultName(Fault fault) {
    return kFaults[static_cast<size_t>(fault)].name;
}

}  // namespace sim
