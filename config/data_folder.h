#pragma once

#include <string>

namespace config {

// The places the data folder may be, in order of preference.
struct DataFolderPlaces {
    std::string env_dir;        // KALVET_DATA_DIR
    std::string system_base;    // "/var/lib"
    std::string xdg_data_home;  // XDG_DATA_HOME
    std::string home;           // HOME, for ~/.local/share
    std::string exe_dir;        // the executable's folder
};

// The data folder and, when the program must not start with it, why.
struct DataFolderChoice {
    std::string folder;   // ends with "/"
    std::string problem;  // the operator's message; empty when the folder is usable
};

// The env folder when set (usable, or a problem: never another folder with
// other settings); else system base + name when it exists or can be made
// (usable, or a problem: an operator not yet in the station's group must not
// get a private folder with default settings and an archive of its own);
// else XDG data home + name (~/.local/share + name) when usable; else the
// executable's folder.
DataFolderChoice PickDataFolder(const std::string& folder_name, const DataFolderPlaces& places);
// PickDataFolder's folder.
std::string ChooseDataFolder(const std::string& folder_name, const DataFolderPlaces& places);

// ChooseDataFolder with the places of this process. An empty folder name
// means the executable's file name without extension.
std::string GetDataFolder(const std::string& folder_name);

// Why a folder cannot hold the data files (it cannot be created, or
// nothing can be written in it), in the system's words; empty when it can.
std::string FolderProblem(const std::string& folder);
// When KALVET_DATA_DIR is set but unusable, the operator's message saying so
// (the program then stops rather than use another folder with other
// settings); empty otherwise.
std::string DataFolderEnvProblem();
// PickDataFolder's problem with the places of this process.
std::string DataFolderProblem(const std::string& folder_name);

// The running executable's full path, or empty.
std::string ExecutablePath();
// Its file name without the extension ("kalvet").
std::string ExecutableBaseName();

// Creates the folder and its parents; true when it exists afterwards.
bool MakeFolders(const std::string& path);

// The program's data folder, set once at start-up; ends with "/".
extern std::string DataFolder;

}  // namespace config
