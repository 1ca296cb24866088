/*
 * Finds the program's data folder on POSIX systems by trying, in order, the KALVET_DATA_DIR
 * folder, the system base plus the folder name, the XDG data home (or ~/.local/share) plus the
 * name, and last the executable's folder. A folder counts as usable when MakeFolders can create it
 * with its parents and a probe file can then be created and removed in it. PickDataFolder does all
 * the choosing from a DataFolderPlaces value. The wrappers at the end only fill those places from
 * this process's environment and /proc/self/exe. FolderProblem turns the errno left by a failed
 * step into the system's message text.
 */
#include <errno.h>
#include <fcntl.h>
#include <stdlib.h>
#include <string.h>
#include <sys/stat.h>
#include <unistd.h>

#include <vector>

#include "config/data_folder.h"

namespace config {

std::string DataFolder;

namespace {

std::string WithSlash(std::string path) {
    if (path.empty() || path.back() != '/') {
        path += '/';
    }
    return path;
}

bool IsFolder(const std::string& path) {
    struct stat st {};
    return ::stat(path.c_str(), &st) == 0 && S_ISDIR(st.st_mode);
}

// Writable in fact, not only by permission bits (root passes those, but not
// a read-only file system).
bool CanWriteIn(const std::string& folder) {
    std::string probe = WithSlash(folder) + ".kalvet-probe-XXXXXX";
    std::vector<char> name(probe.begin(), probe.end());
    name.push_back('\0');
    // mkostemp replaces the six X's with a unique name and creates the file exclusively, so no
    // existing file is opened; O_CLOEXEC keeps the descriptor out of child processes. The probe is
    // removed at once, so only the ability to create a file is tested.
    const int fd = ::mkostemp(name.data(), O_CLOEXEC);
    if (fd < 0) {
        return false;
    }
    ::close(fd);
    ::unlink(name.data());
    return true;
}

bool Usable(const std::string& folder) {
    return !folder.empty() && MakeFolders(folder) && CanWriteIn(folder);
}

std::string Join(const std::string& base, const std::string& name) {
    return base.empty() ? std::string() : WithSlash(base) + name;
}

std::string Env(const char* name) {
    const char* v = ::getenv(name);
    return v != nullptr ? std::string(v) : std::string();
}

}  // namespace

bool MakeFolders(const std::string& path) {
    if (path.empty()) {
        return false;
    }
    // The search starts at index 1 so the leading slash of an absolute path yields no empty
    // prefix. For "/var/lib/kalvet" it makes "/var" and "/var/lib", and the full path is made
    // below; an existing prefix (EEXIST) is accepted.
    for (size_t pos = path.find('/', 1); pos != std::string::npos; pos = path.find('/', pos + 1)) {
        const std::string part = path.substr(0, pos);
        if (::mkdir(part.c_str(), 0755) != 0 && errno != EEXIST) {
            return false;
        }
    }
    if (::mkdir(path.c_str(), 0755) != 0 && errno != EEXIST) {
        return false;
    }
    // mkdir also reports EEXIST when a plain file has that name, so this check is needed; ENOTDIR
    // makes FolderProblem give a matching message.
    if (!IsFolder(path)) {
        errno = ENOTDIR;  // something else under the folder's name
        return false;
    }
    return true;
}

DataFolderChoice PickDataFolder(const std::string& folder_name, const DataFolderPlaces& places) {
    // An empty string from FolderProblem means the folder passed, so the choice carries no
    // problem.
    const auto unusable = [](const std::string& shown, const std::string& folder) {
        const std::string problem = FolderProblem(folder);
        return problem.empty() ? std::string()
                               : "Папка данных " + shown + " недоступна: " + problem +
                                     ".\nПрограмма будет закрыта.";
    };
    if (!places.env_dir.empty()) {
        return {WithSlash(places.env_dir),
                unusable("KALVET_DATA_DIR=" + places.env_dir, places.env_dir)};
    }
    // The station's shared folder, once it exists, is the only one: a
    // folder that cannot be made (no right to create it) lets the search go
    // on; one that exists but cannot be written stops the program.
    const std::string system = Join(places.system_base, folder_name);
    struct stat st {};
    // lstat does not follow a link, so anything at that name, even a dangling link or a file,
    // picks this folder and leaves FolderProblem to report it. Only when nothing exists and the
    // folder cannot be made does the search go on.
    if (!system.empty() && (::lstat(system.c_str(), &st) == 0 || Usable(system))) {
        return {WithSlash(system), unusable(system, system)};
    }
    std::string xdg = places.xdg_data_home;
    // With XDG_DATA_HOME unset, HOME/.local/share is used; with both unset, Join gives an empty
    // path and Usable fails.
    if (xdg.empty() && !places.home.empty()) {
        xdg = WithSlash(places.home) + ".local/share";
    }
    const std::string user = Join(xdg, folder_name);
    if (Usable(user)) {
        return {WithSlash(user), ""};
    }
    // The last resort is returned without any check; "." stands for an unknown executable path.
    return {WithSlash(places.exe_dir.empty() ? std::string(".") : places.exe_dir), ""};
}

std::string ChooseDataFolder(const std::string& folder_name, const DataFolderPlaces& places) {
    return PickDataFolder(folder_name, places).folder;
}

std::string ExecutablePath() {
    std::vector<char> buf(4096);
    // readlink adds no terminating NUL and may cut a long path silently; n <= 0 (error or nothing
    // read) gives the empty string.
    const ssize_t n = ::readlink("/proc/self/exe", buf.data(), buf.size() - 1);
    return n > 0 ? std::string(buf.data(), static_cast<size_t>(n)) : std::string();
}

std::string ExecutableBaseName() {
    const std::string exe = ExecutablePath();
    const size_t slash = exe.rfind('/');
    std::string name = slash == std::string::npos ? exe : exe.substr(slash + 1);
    const size_t dot = name.rfind('.');
    // dot > 0 keeps a name that only starts with a dot whole, while "kalvet.bin" becomes "kalvet".
    if (dot != std::string::npos && dot > 0) {
        name.erase(dot);
    }
    return name;
}

std::string FolderProblem(const std::string& folder) {
    if (folder.empty()) {
        return "папка не указана";
    }
    // Cleared first so that a failure which sets no errno is reported as ENOTDIR.
    errno = 0;
    if (MakeFolders(folder) && CanWriteIn(folder)) {
        return "";
    }
    const int error = errno != 0 ? errno : ENOTDIR;
    char buf[256];
    return ::strerror_r(error, buf, sizeof buf);
}

namespace {

DataFolderPlaces ProcessPlaces() {
    const std::string exe = ExecutablePath();
    const size_t slash = exe.rfind('/');
    DataFolderPlaces places;
    places.env_dir = Env("KALVET_DATA_DIR");
    places.system_base = "/var/lib";
    places.xdg_data_home = Env("XDG_DATA_HOME");
    places.home = Env("HOME");
    // An executable path without a slash (or an unknown one) leaves exe_dir empty, which
    // PickDataFolder turns into ".".
    places.exe_dir = slash == std::string::npos ? std::string() : exe.substr(0, slash);
    return places;
}

std::string FolderNameOr(const std::string& folder_name) {
    return folder_name.empty() ? ExecutableBaseName() : folder_name;
}

}  // namespace

std::string DataFolderEnvProblem() {
    DataFolderPlaces places;
    places.env_dir = Env("KALVET_DATA_DIR");
    // Only env_dir is filled, so PickDataFolder returns at its first check and the empty folder
    // name is never used.
    return places.env_dir.empty() ? "" : PickDataFolder("", places).problem;
}

std::string DataFolderProblem(const std::string& folder_name) {
    return PickDataFolder(FolderNameOr(folder_name), ProcessPlaces()).problem;
}

std::string GetDataFolder(const std::string& folder_name) {
    return ChooseDataFolder(FolderNameOr(folder_name), ProcessPlaces());
}

}  // namespace config
