#include <gtest/gtest.h>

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
        {"unusable environment folder falls through",
         {blocked + "/env", dir.File("sys2"), "", "", exe},
         dir.File("sys2") + "/Kalvet/"},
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
        if (got != exe + "/") {
            EXPECT_TRUE(std::filesystem::is_directory(got)) << c.name;
        }
    }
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
