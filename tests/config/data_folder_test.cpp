#include <grp.h>
#include <gtest/gtest.h>

#include <cerrno>
#include <cstring>

#include <sys/mount.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <filesystem>

#include "config/data_folder.h"
#include "temp_dir.h"

namespace config {
namespace {

using testing_support::TempDir;
using testing_support::WriteBytes;

TEST(DataFolderTest, ChoosesTheFirstUsablePlace) {
    TempDir dir;
    // A regular file where a folder should be: nothing can be created below it.
    const std::string blocked = dir.File("blocked");
    WriteBytes(blocked, "x");
    const std::string exe = dir.File("bin");

    struct Case {
        const char* name;
        DataFolderPlaces places;
        std::string expected;
    };
    const Case cases[] = {
        {"environment folder wins, created with its parents",
         {dir.File("env/deep"), dir.File("sys"), dir.File("xdg"), dir.File("home"), exe},
         dir.File("env/deep") + "/"},
        {"system folder next",
         {"", dir.File("sys"), dir.File("xdg"), dir.File("home"), exe},
         dir.File("sys") + "/Kalvet/"},
        {"unusable environment folder is kept (the program stops)",
         {blocked + "/env", dir.File("sys2"), "", "", exe},
         blocked + "/env/"},
        {"XDG data home when the system folder is refused",
         {"", blocked, dir.File("xdg"), dir.File("home"), exe},
         dir.File("xdg") + "/Kalvet/"},
        {"~/.local/share without XDG_DATA_HOME",
         {"", blocked, "", dir.File("home"), exe},
         dir.File("home") + "/.local/share/Kalvet/"},
        {"executable's folder last", {"", blocked, blocked, blocked, exe}, exe + "/"},
        {"trailing slash is not doubled", {dir.File("env2/"), "", "", "", exe}, dir.File("env2/")},
    };
    for (const Case& c : cases) {
        const std::string got = ChooseDataFolder("Kalvet", c.places);
        EXPECT_EQ(got, c.expected) << c.name;
        EXPECT_EQ(got.back(), '/') << c.name;
        if (got != exe + "/" && got.find(blocked) != 0) {
            EXPECT_TRUE(std::filesystem::is_directory(got)) << c.name;
        }
    }
}

// The station's shared folder, once it exists, is used or the program stops
// with the folder and the reason: an operator who cannot write it never gets
// a private folder with default settings and an archive of its own. Only a
// missing shared folder (that cannot be made) sends the search on.
TEST(DataFolderTest, ExistingSharedFolderThatCannotBeWrittenStops) {
    TempDir dir;
    // A fake root of the candidates, open to every user for the check below.
    ::chmod(dir.Path().c_str(), 0755);
    const std::string exe = dir.File("bin");
    const std::string xdg = dir.File("xdg");
    const auto places = [&](const std::string& system_base) {
        return DataFolderPlaces{"", system_base, xdg, "", exe};
    };

    // A file where the shared folder should be.
    std::filesystem::create_directories(dir.File("file-root"));
    WriteBytes(dir.File("file-root/Kalvet"), "x");
    DataFolderChoice file = PickDataFolder("Kalvet", places(dir.File("file-root")));
    EXPECT_EQ(file.folder, dir.File("file-root/Kalvet/"));
    EXPECT_EQ(file.problem, "Папка данных " + dir.File("file-root/Kalvet") + " недоступна: " +
                                std::strerror(ENOTDIR) + ".\nПрограмма будет закрыта.");

    // A dangling link under the shared folder's name.
    std::filesystem::create_directories(dir.File("link-root"));
    std::filesystem::create_symlink(dir.File("nowhere"), dir.File("link-root/Kalvet"));
    EXPECT_NE(PickDataFolder("Kalvet", places(dir.File("link-root"))).problem, "");

    // A shared folder on a read-only file system (holds for root too).
    const std::string ro = dir.File("ro-root");
    std::filesystem::create_directories(ro);
    if (::mount("tmpfs", ro.c_str(), "tmpfs", MS_NOSUID | MS_NODEV, "size=64k,mode=0755") == 0) {
        std::filesystem::create_directories(ro + "/Kalvet");
        ASSERT_EQ(::mount(nullptr, ro.c_str(), nullptr, MS_REMOUNT | MS_RDONLY, nullptr), 0);
        const DataFolderChoice rofs = PickDataFolder("Kalvet", places(ro));
        EXPECT_EQ(rofs.folder, ro + "/Kalvet/");
        EXPECT_NE(rofs.problem.find(std::strerror(EROFS)), std::string::npos) << rofs.problem;
        ::umount2(ro.c_str(), MNT_DETACH);
    }

    // An operator outside the folder's group: the check runs as an
    // unprivileged user against a folder for root and its group only.
    std::filesystem::create_directories(dir.File("group-root/Kalvet"));
    ::chmod(dir.File("group-root").c_str(), 0755);
    ::chmod(dir.File("group-root/Kalvet").c_str(), 02770);
    if (::getuid() == 0) {
        int pipe_fds[2];
        ASSERT_EQ(::pipe(pipe_fds), 0);
        const pid_t child = ::fork();
        if (child == 0) {
            ::close(pipe_fds[0]);
            if (::setgroups(0, nullptr) != 0 || ::setgid(65534) != 0 || ::setuid(65534) != 0) {
                ::_exit(2);
            }
            const DataFolderChoice c = PickDataFolder("Kalvet", places(dir.File("group-root")));
            const std::string report = c.folder + "|" + c.problem;
            const bool written = ::write(pipe_fds[1], report.data(), report.size()) ==
                                 static_cast<ssize_t>(report.size());
            ::_exit(written ? 0 : 3);
        }
        ::close(pipe_fds[1]);
        std::string report;
        char buf[512];
        for (ssize_t n; (n = ::read(pipe_fds[0], buf, sizeof buf)) > 0;) {
            report.append(buf, static_cast<size_t>(n));
        }
        ::close(pipe_fds[0]);
        int status = 0;
        ::waitpid(child, &status, 0);
        ASSERT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << status;
        EXPECT_EQ(report, dir.File("group-root/Kalvet/") + "|Папка данных " +
                              dir.File("group-root/Kalvet") + " недоступна: " +
                              std::strerror(EACCES) + ".\nПрограмма будет закрыта.");
    }
    EXPECT_FALSE(std::filesystem::exists(xdg)) << "no private folder made on the way";

    // Missing and not makeable (below a file): the search goes on.
    const DataFolderChoice on = PickDataFolder("Kalvet", places(dir.File("file-root/Kalvet")));
    EXPECT_EQ(on.folder, xdg + "/Kalvet/");
    EXPECT_EQ(on.problem, "");
}

TEST(DataFolderTest, GetDataFolderHonoursTheEnvironment) {
    TempDir dir;
    const std::string want = dir.File("station");
    ::setenv("KALVET_DATA_DIR", want.c_str(), 1);
    EXPECT_EQ(GetDataFolder("Kalvet"), want + "/");
    ::unsetenv("KALVET_DATA_DIR");
    EXPECT_TRUE(std::filesystem::is_directory(want));
    EXPECT_NE(ExecutablePath().find("config_tests"), std::string::npos);
}

TEST(DataFolderTest, UnusableEnvironmentFolderIsReportedNotReplaced) {
    TempDir dir;
    testing_support::WriteBytes(dir.File("a-file"), "x");
    struct Case {
        std::string env;
        bool problem;
    };
    const Case cases[] = {{"", false},
                          {dir.File("new/station"), false},    // made on the way
                          {dir.File("a-file"), true},          // a file, not a folder
                          {dir.File("a-file/station"), true},  // below a file
                          {"/proc/kalvet-station", true}};     // cannot be made
    for (const Case& c : cases) {
        ::setenv("KALVET_DATA_DIR", c.env.c_str(), 1);
        const std::string problem = DataFolderEnvProblem();
        EXPECT_EQ(!problem.empty(), c.problem) << c.env << ": " << problem;
        if (c.problem) {
            EXPECT_NE(problem.find("KALVET_DATA_DIR=" + c.env + " недоступна: "), std::string::npos)
                << problem;
        }
    }
    ::unsetenv("KALVET_DATA_DIR");
}

}  // namespace
}  // namespace config
