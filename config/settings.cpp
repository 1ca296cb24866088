/*
 * Holds the program-wide settings store. OpenSettings creates it from the data folder and applies
 * the log size limit, and CloseSettings destroys it. The form-placement calls read or write
 * through it only while it exists.
 */
#include "config/settings.h"

#include "config/data_folder.h"
#include "config/serial_log.h"
#include "config/settings_catalog.h"

namespace config {

std::unique_ptr<TFastIniFile> SettingsIni;

void OpenSettings(const std::string& file_name) {
    const std::string name = file_name.empty() ? ExecutableBaseName() + ".ini" : file_name;
    SettingsIni = std::make_unique<TFastIniFile>(DataFolder + name);
    // The stored LogLimitMB is clamped to 1..1024 MiB, then shifted into bytes; the default 10
    // becomes 10 << 20 = 10485760.
    const int32_t mib = settings::LogLimitMB.Clamp(ReadSetting(*SettingsIni, settings::LogLimitMB));
    SERIAL_LOG::SetSizeLimit(static_cast<uint64_t>(mib) << 20);
}

void CloseSettings() {
    SettingsIni.reset();
}

void SaveFormPlacement(const FormGeometry& form) {
    if (SettingsIni) {
        SettingsIni->WriteFormPos(form);
    }
}

void RestoreFormPlacement(FormGeometry& form, const ScreenRect& desktop) {
    if (SettingsIni) {
        SettingsIni->ReadFormPos(form);
    }
    // Runs with or without a store, so a window still ends up on screen before OpenSettings or
    // after CloseSettings.
    KeepFormOnScreen(form, desktop);
}

}  // namespace config
