/*
 * Tests the settings layer. A catalogue gives each setting its section, key, type and default.
 * ReadSetting and WriteSetting work on a TFastIniFile, and each integer setting has its own Clamp.
 * OpenSettings and CloseSettings work through the global DataFolder and SettingsIni. OpenSettings
 * also sets SERIAL_LOG's size limit from LogLimitMB, and form placement is saved to and restored
 * from its own section. Tests that set DataFolder clear it at the end, because later tests share
 * it.
 */
#include <gtest/gtest.h>

#include <set>

#include "config/data_folder.h"
#include "config/serial_log.h"
#include "config/settings.h"
#include "config/settings_catalog.h"
#include "temp_dir.h"

namespace config {
namespace {

using testing_support::ReadBytes;
using testing_support::TempDir;
using testing_support::WriteBytes;

TEST(SettingsCatalogueTest, EveryKeyOnceWithItsDefault) {
    std::set<std::string> seen;
    for (const SettingInfo& s : SettingsCatalogue()) {
        // Keys only need to be unique within their section, so the id joins section and key.
        const std::string id = std::string(s.section) + "/" + std::string(s.key);
        EXPECT_TRUE(seen.insert(id).second) << "duplicate " << id;
    }
    struct Case {
        const char* key;
        SettingType type;
        const char* def;
    };
    // Defaults are stored as text whatever the type. The three host defaults come from the
    // KALVET_DEFAULT_* macros.
    const Case cases[] = {
        {"Lev1Min", SettingType::Int, "128"},
        {"Lev2Max", SettingType::Int, "32"},
        {"Moso255Max", SettingType::Int, "4096"},
        {"Philips128Min", SettingType::Int, "3430"},
        {"RssiTxMin", SettingType::Int, "-100"},
        {"JoinTimeout", SettingType::Int, "60"},
        {"ComPort", SettingType::Int, "1"},
        {"TimeOut", SettingType::Int, "200"},
        {"ComDevice", SettingType::Text, ""},
        {"Port", SettingType::Text, "1883"},
        {"PasswordMQTT", SettingType::Text, "Tb6mW2xR"},
        {"OUI3", SettingType::Int, "3"},
        {"OUI4", SettingType::Int, "0"},
        {"UseSerNumServer", SettingType::Bool, "1"},
        {"AccelTest", SettingType::Bool, "0"},
        {"SerNumTimeout", SettingType::Int, "5"},
        {"VerPo", SettingType::Text, "1.9"},
        {"SN", SettingType::Text, "00000000"},
        {"PanelInfWidth", SettingType::Int, "316"},
        {"Manul", SettingType::Bool, "0"},
        {"SerNumHost", SettingType::Text, KALVET_DEFAULT_SERNUM_HOST},
        {"UpdateHost", SettingType::Text, KALVET_DEFAULT_UPDATE_HOST},
        {"Server", SettingType::Text, KALVET_DEFAULT_MQTT_SERVER},
        {"LogLimitMB", SettingType::Int, "10"},
    };
    for (const Case& c : cases) {
        const SettingInfo* s = FindSetting("SETUP", c.key);
        ASSERT_NE(s, nullptr) << c.key;
        EXPECT_EQ(s->type, c.type) << c.key;
        EXPECT_EQ(s->def, c.def) << c.key;
    }
    const SettingInfo* skin = FindSetting("skin", "skinname");
    ASSERT_NE(skin, nullptr);
    EXPECT_EQ(skin->def, "Ubuntu (internal)");
    // An unknown key gives nullptr.
    EXPECT_EQ(FindSetting("SETUP", "NoSuchKey"), nullptr);
    EXPECT_GE(SettingsCatalogue().size(), 57u);
}

TEST(SettingsCatalogueTest, ReadersGetTheCatalogueDefaultAndTheClamps) {
    TempDir dir;
    // The file does not exist yet, so every read gives the catalogue default.
    TFastIniFile ini(dir.File("Kalvet.ini"));
    EXPECT_EQ(ReadSetting(ini, settings::UMin), 210);
    EXPECT_TRUE(ReadSetting(ini, settings::UseSerNumServer));
    EXPECT_EQ(ReadSetting(ini, settings::Login), "test_client1");
    // The value is stored and read back unclamped, and only Clamp raises 20 to 50, so callers must
    // clamp what they read.
    WriteSetting(ini, settings::TimeOut, 20);
    EXPECT_EQ(ReadSetting(ini, settings::TimeOut), 20) << "stored as written";
    EXPECT_EQ(settings::TimeOut.Clamp(ReadSetting(ini, settings::TimeOut)), 50);
    struct Case {
        const IntSetting& s;
        int32_t in, out;
    };
    // SerNumAtt is kept to 1..100, SerNumTimeout to 0..60 and TimeOut to at most 5000. ComPort
    // leaves -5 unchanged.
    const Case cases[] = {
        {settings::SerNumAtt, 0, 1},       {settings::SerNumAtt, 500, 100},
        {settings::SerNumAtt, 7, 7},       {settings::SerNumTimeout, -3, 0},
        {settings::SerNumTimeout, 90, 60}, {settings::TimeOut, 9000, 5000},
        {settings::ComPort, -5, -5},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(c.s.Clamp(c.in), c.out) << c.s.key << " " << c.in;
    }
}

TEST(SettingsTest, OpenAndCloseSettingsInTheDataFolder) {
    TempDir dir;
    // OpenSettings joins DataFolder and the file name, so the folder needs its trailing slash.
    DataFolder = dir.Path() + "/";
    WriteBytes(dir.File("Kalvet.ini"), "[SETUP]\r\nComPort=5\r\n");
    OpenSettings("Kalvet.ini");
    ASSERT_TRUE(SettingsIni);
    EXPECT_EQ(ReadSetting(*SettingsIni, settings::ComPort), 5);
    // A left edge of 3000 is past the right side of a 1920-wide screen.
    FormGeometry form{"FormTuQor", 3000, 40, 800, 600};
    // The raw values are saved, as the file contents compared below show, and any correction
    // happens only on restore.
    SaveFormPlacement(form);
    FormGeometry restored{"FormTuQor", 0, 0, 1, 1};
    // Left goes back to 0 because the form would sit outside the screen rect, while top and width
    // keep their saved values.
    RestoreFormPlacement(restored, ScreenRect{0, 0, 1920, 1080});
    EXPECT_EQ(restored.left, 0) << "off the desktop";
    EXPECT_EQ(restored.top, 40);
    EXPECT_EQ(restored.width, 800);
    // The file is compared only after CloseSettings, which also resets SettingsIni.
    CloseSettings();
    EXPECT_FALSE(SettingsIni);
    EXPECT_EQ(ReadBytes(dir.File("Kalvet.ini")),
              "[SETUP]\r\nComPort=5\r\n[FormTuQor]\r\nLeft=3000\r\nTop=40\r\nWidth=800\r\n"
              "Height=600\r\n");
    OpenSettings("");  // the executable's name with ".ini"
    CloseSettings();
    // The test executable is named config_tests, so this is the file that the empty name opened.
    EXPECT_TRUE(std::filesystem::exists(dir.File("config_tests.ini")));
    DataFolder.clear();
}

// Opening the settings applies the log size limit, clamped to 1..1024 MiB.
TEST(SettingsTest, OpenSettingsAppliesTheLogSizeLimit) {
    TempDir dir;
    DataFolder = dir.Path() + "/";
    struct Case {
        const char* file;
        uint64_t limit;
    };
    // 10u << 20 is 10 MiB (10485760 bytes), the default when LogLimitMB is absent. A value of 0
    // rises to 1 MiB and 99999 falls to 1024 MiB.
    const Case cases[] = {{"", 10u << 20},
                          {"[SETUP]\r\nLogLimitMB=2\r\n", 2u << 20},
                          {"[SETUP]\r\nLogLimitMB=0\r\n", 1u << 20},
                          {"[SETUP]\r\nLogLimitMB=99999\r\n", 1024u << 20}};
    for (const Case& c : cases) {
        // Each case starts from a limit that no case expects, so every case shows that
        // OpenSettings really set it.
        SERIAL_LOG::SetSizeLimit(1);
        WriteBytes(dir.File("Kalvet.ini"), c.file);
        OpenSettings("Kalvet.ini");
        EXPECT_EQ(SERIAL_LOG::SizeLimit(), c.limit) << c.file;
        CloseSettings();
    }
    // Puts back the 10 MiB default for later tests.
    SERIAL_LOG::SetSizeLimit(10u << 20);
    DataFolder.clear();
}

}  // namespace
}  // namespace config
