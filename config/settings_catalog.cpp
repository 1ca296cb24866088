/*
 * Reads and writes typed settings records through the ini store, each with its record's default.
 * It also builds, once, a catalogue of the listed keys with their type and their default as text,
 * which FindSetting searches in order.
 */
#include "config/settings_catalog.h"

#include <vector>

namespace config {

namespace {

SettingInfo Info(const IntSetting& s) {
    // Negative defaults keep their sign as text, e.g. RssiRxMin's -100 becomes "-100".
    return {s.section, s.key, SettingType::Int, std::to_string(s.def)};
}
SettingInfo Info(const BoolSetting& s) {
    return {s.section, s.key, SettingType::Bool, s.def ? "1" : "0"};
}
SettingInfo Info(const TextSetting& s) {
    return {s.section, s.key, SettingType::Text, std::string(s.def)};
}

// Only the records listed here appear in SettingsCatalogue and can be found by FindSetting; a new
// setting needs its own row.
std::vector<SettingInfo> BuildCatalogue() {
    using namespace settings;
    // One key per line, in catalogue order.
    // clang-format off
    return {
        Info(Lev1Min),
        Info(Lev1Max),
        Info(Lev2Min),
        Info(Lev2Max),
        Info(UMin),
        Info(UMax),
        Info(I0Min),
        Info(I0Max),
        Info(IMin),
        Info(IMax),
        Info(Moso255Min),
        Info(Moso255Max),
        Info(Moso128Min),
        Info(Moso128Max),
        Info(Moso1Min),
        Info(Moso1Max),
        Info(Philips128Min),
        Info(Philips128Max),
        Info(JoinTimeout),
        Info(RssiRxMin),
        Info(RssiTxMin),
        Info(AccelTest),
        Info(GpsTest),
        Info(ComPort),
        Info(TimeOut),
        Info(Debug),
        Info(ComDevice),
        Info(Server),
        Info(Port),
        Info(ApplicationID),
        Info(Login),
        Info(PasswordMQTT),
        Info(ClientID),
        Info(OUI1),
        Info(OUI2),
        Info(OUI3),
        Info(OUI4),
        Info(LogMQTT),
        Info(LogLimitMB),
        Info(Password),
        Info(AutoPrint),
        Info(Printer),
        Info(VerPo),
        Info(NSer),
        Info(LabelJobTimeout),
        Info(UseSerNumServer),
        Info(FIO),
        Info(SerNumAtt),
        Info(SerNumTimeout),
        Info(SerNumHost),
        Info(UpdateHost),
        Info(SN),
        Info(PanelInfWidth),
        Info(PanelDebug),
        Info(PanelDebugWidth),
        Info(SchedGroup),
        Info(Manul),
        Info(SkinName),
        Info(SkinDir),
    };
    // clang-format on
}

}  // namespace

// No clamping happens here: callers that need the min/max limits apply Clamp themselves, as
// OpenSettings does for LogLimitMB.
int32_t ReadSetting(const TFastIniFile& ini, const IntSetting& s) {
    return ini.ReadInteger(s.section, s.key, s.def);
}
bool ReadSetting(const TFastIniFile& ini, const BoolSetting& s) {
    return ini.ReadBool(s.section, s.key, s.def);
}
std::string ReadSetting(const TFastIniFile& ini, const TextSetting& s) {
    return ini.ReadString(s.section, s.key, s.def);
}
void WriteSetting(TFastIniFile& ini, const IntSetting& s, int32_t value) {
    ini.WriteInteger(s.section, s.key, value);
}
void WriteSetting(TFastIniFile& ini, const BoolSetting& s, bool value) {
    ini.WriteBool(s.section, s.key, value);
}
void WriteSetting(TFastIniFile& ini, const TextSetting& s, std::string_view value) {
    ini.WriteString(s.section, s.key, value);
}

std::span<const SettingInfo> SettingsCatalogue() {
    // A function-local static is built on the first call only, and C++ makes that initialisation
    // safe across threads. The returned span stays valid for the rest of the program.
    static const std::vector<SettingInfo> catalogue = BuildCatalogue();
    return catalogue;
}

const SettingInfo* FindSetting(std::string_view section, std::string_view key) {
    for (const SettingInfo& s : SettingsCatalogue()) {
        // The first row whose section and key both match is returned; the search is linear over
        // the whole catalogue.
        if (NamesEqual(s.section, section) && NamesEqual(s.key, key)) {
            return &s;
        }
    }
    return nullptr;
}

}  // namespace config
