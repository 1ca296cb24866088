#pragma once

#include <cstdint>
#include <string>

#include "config/fast_ini_file.h"

namespace engine {

// The thresholds and switches of the automatic test, copied from the
// settings at every test start (integers cut to their field widths).
struct TestSettings {
    uint8_t lev1_min = 128;
    uint8_t lev1_max = 255;
    uint8_t lev2_min = 0;
    uint8_t lev2_max = 32;
    uint16_t u_min = 210;
    uint16_t u_max = 250;
    uint16_t i0_min = 10;
    uint16_t i0_max = 30;
    uint16_t i_min = 80;
    uint16_t i_max = 110;
    uint16_t moso255_min = 4090;
    uint16_t moso255_max = 4096;
    uint16_t moso128_min = 1700;
    uint16_t moso128_max = 1800;
    uint16_t moso1_min = 1100;
    uint16_t moso1_max = 1180;
    uint16_t philips128_min = 3430;
    uint16_t philips128_max = 3630;
    int32_t join_timeout = 60;  // s
    std::string fio;
    bool use_ser_num_server = true;
    int32_t rssi_rx_min = -100;
    int32_t rssi_tx_min = -100;
    bool accel_test = false;
    bool gps_test = false;
};

// The 25 test settings as the settings store holds them.
TestSettings LoadTestSettings(const config::TFastIniFile& ini);

}  // namespace engine
