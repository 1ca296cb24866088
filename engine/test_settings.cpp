/*
 * Builds TestSettings by reading each entry from the INI store through the settings catalog. The
 * catalog entry, not this code, supplies the default and the key. Integer limits are narrowed to
 * the struct's field widths by modular conversion, so an out-of-range value wraps instead of being
 * rejected.
 */
#include "engine/test_settings.h"

#include "config/settings_catalog.h"

namespace engine {

TestSettings LoadTestSettings(const config::TFastIniFile& ini) {
    using config::ReadSetting;
    namespace k = config::settings;
    auto u8 = [&](const config::IntSetting& s) {
        // Conversion to uint8_t keeps the value modulo 256: 300 becomes 44.
        return static_cast<uint8_t>(ReadSetting(ini, s));
    };
    auto u16 = [&](const config::IntSetting& s) {
        // Conversion to uint16_t keeps the value modulo 65536: 65540 becomes 4.
        return static_cast<uint16_t>(ReadSetting(ini, s));
    };
    TestSettings t;
    t.lev1_min = u8(k::Lev1Min);
    t.lev1_max = u8(k::Lev1Max);
    t.lev2_min = u8(k::Lev2Min);
    t.lev2_max = u8(k::Lev2Max);
    t.u_min = u16(k::UMin);
    t.u_max = u16(k::UMax);
    t.i0_min = u16(k::I0Min);
    t.i0_max = u16(k::I0Max);
    t.i_min = u16(k::IMin);
    t.i_max = u16(k::IMax);
    t.moso255_min = u16(k::Moso255Min);
    t.moso255_max = u16(k::Moso255Max);
    t.moso128_min = u16(k::Moso128Min);
    t.moso128_max = u16(k::Moso128Max);
    t.moso1_min = u16(k::Moso1Min);
    t.moso1_max = u16(k::Moso1Max);
    t.philips128_min = u16(k::Philips128Min);
    t.philips128_max = u16(k::Philips128Max);
    // These fields take ReadSetting's result without any narrowing here.
    t.join_timeout = ReadSetting(ini, k::JoinTimeout);
    t.fio = ReadSetting(ini, k::FIO);
    t.use_ser_num_server = ReadSetting(ini, k::UseSerNumServer);
    t.rssi_rx_min = ReadSetting(ini, k::RssiRxMin);
    t.rssi_tx_min = ReadSetting(ini, k::RssiTxMin);
    t.accel_test = ReadSetting(ini, k::AccelTest);
    t.gps_test = ReadSetting(ini, k::GpsTest);
    return t;
}

}  // namespace engine
