#include "config/settings.h"

#include "config/data_folder.h"

namespace config {

std::unique_ptr<TFastIniFile> SettingsIni;

void OpenSettings(const std::string& file_name) {
    std::string name = file_name;
    if (name.empty()) {
        const std::string exe = ExecutablePath();
        const size_t slash = exe.rfind('/');
        name = slash == std::string::npos ? exe : exe.substr(slash + 1);
        const size_t dot = name.rfind('.');
        if (dot != std::string::npos && dot > 0) {
            name.erase(dot);
        }
        name += ".ini";
    }
    SettingsIni = std::make_unique<TFastIniFile>(DataFolder + name);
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
    KeepFormOnScreen(form, desktop);
}

}  // namespace config
