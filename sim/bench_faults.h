#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <optional>
#include <string_view>

namespace sim {

// The faults the bench can play. Code names them by this enumeration; the
// command line and the console by the names of FaultTable().
enum class Fault : uint8_t {
    kTuSilent,          // the test unit answers nothing
    kTuShort,           // its answers lack their last byte
    kTuBadChecksum,     // its answers carry a wrong checksum
    kTuWrongFetch,      // the "A" answer carries another command byte
    kDaliNoAnswer,      // the device never answers (answer-waiting never set)
    kBusWrongCommand,   // the device answers with another command letter
    kBusBadChecksum,    // the device's checksum is the two's complement
    kWrongDayEcho,      // "z", "d", "y" echo the next day
    kU220Low,           // the test unit measures 170 V
    kULow,              // the device measures 195 V
    kUHigh,             // the device measures 265 V
    kOvervoltage,       // the device flags its supply as too high
    kLightLow,          // open light level 100
    kLightCoveredHigh,  // covered light level 60
    kI0Low,             // quiescent current 4 mA
    kI0High,            // quiescent current 42 mA
    kILow,              // load current 60 mA
    kIHigh,             // load current 130 mA
    kRelayStuck,        // the device's relay does not switch: DIMM stays 0
    kU10Low,            // MOSO output 300 units low at every level
    kU10High,           // MOSO output 300 units high at every level
    kMoso128Low,        // MOSO DIMM 128 reads 1600
    kMoso128High,       // MOSO DIMM 128 reads 1900
    kMoso1Low,          // MOSO DIMM 1 reads 1000
    kMoso1High,         // MOSO DIMM 1 reads 1250
    kPhilipsLow,        // PHILIPS DIMM 128 reads 3300
    kPhilipsHigh,       // PHILIPS DIMM 128 reads 3800
    kNeverJoins,        // the device never joins the network
    kWeakRssi,          // the device's receiver reports -115 dB, SNR -7
    kWeakUplink,        // the network hears the device at -118 dB
    kNoAccel,           // the accelerometer never reports
    kNoGpsFix,          // the GPS never gets a fix
    kOldVersion,        // the device runs software 3.0
    kCount
};

inline constexpr size_t kFaultCount = static_cast<size_t>(Fault::kCount);

struct FaultInfo {
    Fault fault;
    const char* name;  // as typed: "tu-silent"
    const char* what;  // one line for --list-faults
};

// Every fault, in the order of the enumeration.
const std::array<FaultInfo, kFaultCount>& FaultTable();
// The fault of that name; none for a misspelt or unknown name.
std::optional<Fault> FaultNamed(std::string_view name);
const char* FaultName(Fault fault);

}  // namespace sim
