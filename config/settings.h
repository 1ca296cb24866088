#pragma once

#include <memory>
#include <string>

#include "config/fast_ini_file.h"
#include "config/form_geometry.h"

namespace config {

// The program-wide settings store (Kalvet.ini), alive between OpenSettings
// and CloseSettings. Used from the window's thread only.
extern std::unique_ptr<TFastIniFile> SettingsIni;

// Opens DataFolder + name; an empty name means the executable's file name
// with the extension ".ini". Applies the log size limit (LogLimitMB).
void OpenSettings(const std::string& file_name);
// Saves when modified, then forgets the store.
void CloseSettings();

// A window's placement under its own name as section.
void SaveFormPlacement(const FormGeometry& form);
void RestoreFormPlacement(FormGeometry& form, const ScreenRect& desktop);

}  // namespace config
