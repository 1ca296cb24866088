#pragma once

#include <cstdint>
#include <span>
#include <string>
#include <string_view>

#include "config/build_defaults.h"
#include "config/fast_ini_file.h"

namespace config {

enum class SettingType { Int, Bool, Text };

// An integer key; min/max are the limits the program clamps it to where it
// clamps at all (equal to the type's limits otherwise).
struct IntSetting {
    std::string_view section;
    std::string_view key;
    int32_t def;
    int32_t min = INT32_MIN;
    int32_t max = INT32_MAX;

    int32_t Clamp(int32_t v) const { return v < min ? min : (v > max ? max : v); }
};

struct BoolSetting {
    std::string_view section;
    std::string_view key;
    bool def;
};

struct TextSetting {
    std::string_view section;
    std::string_view key;
    std::string_view def;
};

// One row of the catalogue: every key of Kalvet.ini with its type and default.
struct SettingInfo {
    std::string_view section;
    std::string_view key;
    SettingType type;
    std::string def;  // the default as it would be stored ("1"/"0" for booleans)
};

// Every reader of a key uses these records, so every place reads the same default.
namespace settings {

inline constexpr std::string_view kSetup = "SETUP";
inline constexpr std::string_view kSkin = "Skin";

// Tab " Тестирование ": test thresholds.
inline constexpr IntSetting Lev1Min{kSetup, "Lev1Min", 128};
inline constexpr IntSetting Lev1Max{kSetup, "Lev1Max", 255};
inline constexpr IntSetting Lev2Min{kSetup, "Lev2Min", 0};
inline constexpr IntSetting Lev2Max{kSetup, "Lev2Max", 32};
inline constexpr IntSetting UMin{kSetup, "UMin", 210};
inline constexpr IntSetting UMax{kSetup, "UMax", 250};
inline constexpr IntSetting I0Min{kSetup, "I0Min", 10};
inline constexpr IntSetting I0Max{kSetup, "I0Max", 30};
inline constexpr IntSetting IMin{kSetup, "IMin", 80};
inline constexpr IntSetting IMax{kSetup, "IMax", 110};
inline constexpr IntSetting Moso255Min{kSetup, "Moso255Min", 4090};
inline constexpr IntSetting Moso255Max{kSetup, "Moso255Max", 4096};
inline constexpr IntSetting Moso128Min{kSetup, "Moso128Min", 1700};
inline constexpr IntSetting Moso128Max{kSetup, "Moso128Max", 1800};
inline constexpr IntSetting Moso1Min{kSetup, "Moso1Min", 1100};
inline constexpr IntSetting Moso1Max{kSetup, "Moso1Max", 1180};
inline constexpr IntSetting Philips128Min{kSetup, "Philips128Min", 3430};
inline constexpr IntSetting Philips128Max{kSetup, "Philips128Max", 3630};
inline constexpr IntSetting JoinTimeout{kSetup, "JoinTimeout", 60};
inline constexpr IntSetting RssiRxMin{kSetup, "RssiRxMin", -100};
inline constexpr IntSetting RssiTxMin{kSetup, "RssiTxMin", -100};
inline constexpr BoolSetting AccelTest{kSetup, "AccelTest", false};
inline constexpr BoolSetting GpsTest{kSetup, "GpsTest", false};

// Tab " Подключение ": the test unit's port.
inline constexpr IntSetting ComPort{kSetup, "ComPort", 1};
inline constexpr IntSetting TimeOut{kSetup, "TimeOut", 200, 50, 5000};
inline constexpr BoolSetting Debug{kSetup, "Debug", false};
// Any serial device path; wins over ComPort when set.
inline constexpr TextSetting ComDevice{kSetup, "ComDevice", ""};

// Tab " Сервер LoRa ": the network server's MQTT broker.
// Default fixed by the build.
inline constexpr TextSetting Server{kSetup, "Server", KALVET_DEFAULT_MQTT_SERVER};
inline constexpr TextSetting Port{kSetup, "Port", "1883"};
inline constexpr TextSetting ApplicationID{kSetup, "ApplicationID", "1"};
inline constexpr TextSetting Login{kSetup, "Login", "test_client1"};
inline constexpr TextSetting PasswordMQTT{kSetup, "PasswordMQTT", "Tb6mW2xR"};
inline constexpr TextSetting ClientID{kSetup, "ClientID", ""};
inline constexpr IntSetting OUI1{kSetup, "OUI1", 1};
inline constexpr IntSetting OUI2{kSetup, "OUI2", 2};
inline constexpr IntSetting OUI3{kSetup, "OUI3", 3};
inline constexpr IntSetting OUI4{kSetup, "OUI4", 0};
inline constexpr BoolSetting LogMQTT{kSetup, "LogMQTT", false};
// Size limit of bus.log and MQTT.log in MiB; a fuller log is renamed to
// <name>.1 (older ones to .2, .3) and a new one started.
inline constexpr IntSetting LogLimitMB{kSetup, "LogLimitMB", 10, 1, 1024};

// Tab " Безопасность ".
inline constexpr TextSetting Password{kSetup, "Password", ""};

// Tab " Этикетка ".
inline constexpr BoolSetting AutoPrint{kSetup, "AutoPrint", false};
inline constexpr TextSetting Printer{kSetup, "Printer", ""};
inline constexpr TextSetting VerPo{kSetup, "VerPo", "1.9"};
inline constexpr TextSetting NSer{kSetup, "NSer", "1"};
// Seconds a label job may take in CUPS before the banner says it did not print.
inline constexpr IntSetting LabelJobTimeout{kSetup, "LabelJobTimeout", 30, 5, 600};

// Tab "Сер. номера".
inline constexpr BoolSetting UseSerNumServer{kSetup, "UseSerNumServer", true};
inline constexpr TextSetting FIO{kSetup, "FIO", ""};
inline constexpr IntSetting SerNumAtt{kSetup, "SerNumAtt", 1, 1, 100};
inline constexpr IntSetting SerNumTimeout{kSetup, "SerNumTimeout", 5, 0, 60};
// "host" or "host:port"; defaults fixed by the build.
inline constexpr TextSetting SerNumHost{kSetup, "SerNumHost", KALVET_DEFAULT_SERNUM_HOST};
inline constexpr TextSetting UpdateHost{kSetup, "UpdateHost", KALVET_DEFAULT_UPDATE_HOST};

// Kept by the window, not in the dialog.
inline constexpr TextSetting SN{kSetup, "SN", "00000000"};
inline constexpr IntSetting PanelInfWidth{kSetup, "PanelInfWidth", 316};
inline constexpr BoolSetting PanelDebug{kSetup, "PanelDebug", false};
inline constexpr IntSetting PanelDebugWidth{kSetup, "PanelDebugWidth", 150};
inline constexpr BoolSetting SchedGroup{kSetup, "SchedGroup", false};
inline constexpr BoolSetting Manul{kSetup, "Manul", false};

// Section "Skin". SkinDir's default is the skin folder the window knows at
// run time; the empty default here means "none known".
inline constexpr TextSetting SkinName{kSkin, "SkinName", "Ubuntu (internal)"};
inline constexpr TextSetting SkinDir{kSkin, "SkinDir", ""};

}  // namespace settings

int32_t ReadSetting(const TFastIniFile& ini, const IntSetting& s);
bool ReadSetting(const TFastIniFile& ini, const BoolSetting& s);
std::string ReadSetting(const TFastIniFile& ini, const TextSetting& s);
void WriteSetting(TFastIniFile& ini, const IntSetting& s, int32_t value);
void WriteSetting(TFastIniFile& ini, const BoolSetting& s, bool value);
void WriteSetting(TFastIniFile& ini, const TextSetting& s, std::string_view value);

// Every key with its type and default, in catalogue order.
std::span<const SettingInfo> SettingsCatalogue();

// The catalogue row of a key, or null.
const SettingInfo* FindSetting(std::string_view section, std::string_view key);

}  // namespace config
