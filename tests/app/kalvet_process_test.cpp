// The built program as an operator's station runs it: a second copy on the
// same data folder, and a stop by SIGTERM when idle and in the middle of a run.
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/wait.h>

#include <algorithm>
#include <chrono>
#include <filesystem>
#include <functional>
#include <ostream>
#include <thread>

#include "support/bench_process.h"
#include "support/kalvet_process.h"
#include "support/mosquitto_process.h"
#include "temp_dir.h"

namespace {

using testing_support::BenchProcess;
using testing_support::KalvetProcess;
using testing_support::ReadBytes;

bool Until(const std::function<bool()>& pred, int ms) {
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(ms);
    while (!pred()) {
        if (std::chrono::steady_clock::now() > deadline) {
            return false;
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(50));
    }
    return true;
}

bool Exists(const std::string& path) {
    return ::access(path.c_str(), F_OK) == 0;
}

int Lines(const std::string& text) {
    return static_cast<int>(std::count(text.begin(), text.end(), '\n'));
}

// Settings of a station on the bench's port and serial-number server; no
// broker, so the station is ready without one.
void WriteStationIni(const testing_support::TempDir& dir, BenchProcess& bench, uint16_t http) {
    testing_support::WriteBytes(dir.File("Kalvet.ini"),
                                "[SETUP]\r\nComDevice=" + bench.Path() +
                                    "\r\nServer=\r\nSerNumHost=127.0.0.1:" + std::to_string(http) +
                                    "\r\nFIO=Test\r\n");
}

// Handlers stand once the window is built; a signal before that would only
// test the system's default action.
bool Up(KalvetProcess& kalvet) {
    return Until([&] { return !kalvet.Running() || kalvet.Catches(SIGTERM); }, 30000) &&
           kalvet.Running();
}

// Presses the test unit's button until a run has switched the device on (a
// press before the station polls the test unit goes unseen).
bool StartRun(BenchProcess& bench) {
    for (int attempt = 0; attempt < 20; ++attempt) {
        if (bench.Command("press") != "ok press") {
            return false;
        }
        if (Until([&] { return bench.Command("state").find("relay=1") != std::string::npos; },
                  2000)) {
            return true;
        }
    }
    return false;
}

// Ended by itself with status 0, or not at all (a killed or hung program).
bool EndedCleanly(KalvetProcess& kalvet) {
    const std::optional<int> status = kalvet.WaitExit(20000);
    return status && WIFEXITED(*status) && WEXITSTATUS(*status) == 0;
}

TEST(KalvetProcess, SecondProgramOnTheDataFolderSaysSoAndTheFirstKeepsWorking) {
    testing_support::MosquittoProcess broker(
        std::vector<std::pair<std::string, std::string>>{{"station", "s"}, {"network", "n"}});
    ASSERT_TRUE(broker.Ok());
    const uint16_t http = testing_support::FreePort();
    const std::string mqtt = std::to_string(broker.Port());
    BenchProcess bench({"--operator", "--http-port", std::to_string(http), "--mqtt-host",
                        "127.0.0.1", "--mqtt-port", mqtt, "--mqtt-user", "network",
                        "--mqtt-password", "n"});
    ASSERT_FALSE(bench.Path().empty());
    testing_support::TempDir dir;
    testing_support::WriteBytes(
        dir.File("Kalvet.ini"),
        "[SETUP]\r\nComDevice=" + bench.Path() + "\r\nServer=127.0.0.1\r\nPort=" + mqtt +
            "\r\nLogin=station\r\nPasswordMQTT=s\r\nSerNumHost=127.0.0.1:" + std::to_string(http) +
            "\r\nLogMQTT=1\r\nFIO=Test\r\n");
    KalvetProcess first(KALVET_PATH, dir.Path());
    ASSERT_TRUE(Up(first)) << first.Stderr();
    // Ready to test without a question: the broker session stands.
    ASSERT_TRUE(
        Until([&] { return ReadBytes(dir.File("MQTT.log")).find("SUBACK") != std::string::npos; },
              30000));
    const std::string ini = ReadBytes(dir.File("Kalvet.ini"));

    KalvetProcess second(KALVET_PATH, dir.Path());
    const std::optional<int> status = second.WaitExit(30000);
    ASSERT_TRUE(status);
    EXPECT_TRUE(WIFEXITED(*status) && WEXITSTATUS(*status) == 1);
    EXPECT_NE(second.Stderr().find("Программа уже запущена"), std::string::npos) << second.Stderr();
    EXPECT_EQ(ReadBytes(dir.File("Kalvet.ini")), ini);
    EXPECT_FALSE(Exists(dir.File("Kalvet.ini.bak")));

    ASSERT_TRUE(first.Running());
    ASSERT_TRUE(StartRun(bench));
    ASSERT_TRUE(Until([&] { return Lines(ReadBytes(dir.File("Ok.csv"))) == 2; }, 120000))
        << "Error.csv: " << ReadBytes(dir.File("Error.csv"));
    EXPECT_FALSE(Exists(dir.File("Error.csv")));
    EXPECT_TRUE(
        Until([&] { return bench.Command("state").find("relay=0") != std::string::npos; }, 30000));
    first.Signal(SIGTERM);
    EXPECT_TRUE(EndedCleanly(first)) << first.Stderr();
}

TEST(KalvetProcess, UnusableDataFolderStopsWithItsReason) {
    testing_support::TempDir dir;
    testing_support::WriteBytes(dir.File("a-file"), "x");
    // KALVET_DATA_DIR names a file: no other folder is taken instead.
    KalvetProcess kalvet(KALVET_PATH, dir.File("a-file"));
    const std::optional<int> status = kalvet.WaitExit(30000);
    ASSERT_TRUE(status);
    EXPECT_TRUE(WIFEXITED(*status) && WEXITSTATUS(*status) == 1);
    EXPECT_NE(kalvet.Stderr().find("KALVET_DATA_DIR=" + dir.File("a-file") + " недоступна"),
              std::string::npos)
        << kalvet.Stderr();
}

// A verdict the archive refused waits in the recovery file; SIGTERM closes
// without a question (nobody to answer it) and the file stays; the next start
// writes the record to the archive, byte for byte, and removes the file.
TEST(KalvetProcess, VerdictLeftByASignalIsArchivedAtTheNextStart) {
    const uint16_t http = testing_support::FreePort();
    BenchProcess bench({"--operator", "--http-port", std::to_string(http)});
    ASSERT_FALSE(bench.Path().empty());
    testing_support::TempDir dir;
    WriteStationIni(dir, bench, http);
    // Folders under the archives' names: no record can be written.
    ASSERT_TRUE(std::filesystem::create_directory(dir.File("Error.csv")));
    ASSERT_TRUE(std::filesystem::create_directory(dir.File("Ok.csv")));
    const std::string recovery = dir.File("Kalvet.unarchived");
    KalvetProcess kalvet(KALVET_PATH, dir.Path());
    ASSERT_TRUE(Up(kalvet)) << kalvet.Stderr();
    ASSERT_EQ(bench.Command("fault u220-low"), "ok fault u220-low");  // a quick failed run
    for (int attempt = 0; attempt < 20 && !Exists(recovery); ++attempt) {
        ASSERT_EQ(bench.Command("press"), "ok press");
        Until([&] { return Exists(recovery); }, 3000);
    }
    const std::string kept = ReadBytes(recovery);
    ASSERT_EQ(kept.rfind("Error.csv;", 0), 0u) << kept;
    kalvet.Signal(SIGTERM);
    EXPECT_TRUE(EndedCleanly(kalvet)) << kalvet.Stderr();
    EXPECT_EQ(ReadBytes(recovery), kept);

    std::filesystem::remove(dir.File("Error.csv"));
    std::filesystem::remove(dir.File("Ok.csv"));
    KalvetProcess next(KALVET_PATH, dir.Path());
    ASSERT_TRUE(Up(next)) << next.Stderr();
    EXPECT_FALSE(Exists(recovery));
    const std::string archive = ReadBytes(dir.File("Error.csv"));
    EXPECT_EQ(Lines(archive), 2) << archive;
    EXPECT_EQ(archive.substr(archive.find("\r\n") + 2),
              kept.substr(std::string("Error.csv;").size()));
    next.Signal(SIGTERM);
    EXPECT_TRUE(EndedCleanly(next)) << next.Stderr();
}

struct StopCase {
    const char* name;
    bool during_run;
    int signal;
};

// The case's name in CTest's list instead of its bytes.
void PrintTo(const StopCase& c, std::ostream* out) {
    *out << c.name;
}

class StopBySignal : public ::testing::TestWithParam<StopCase> {};

TEST_P(StopBySignal, ClosesThroughTheCloseHandler) {
    const uint16_t http = testing_support::FreePort();
    BenchProcess bench({"--operator", "--http-port", std::to_string(http)});
    ASSERT_FALSE(bench.Path().empty());
    testing_support::TempDir dir;
    // No broker: the station is ready without one, and a run goes on long
    // enough (it waits for the join) to be broken off.
    WriteStationIni(dir, bench, http);
    KalvetProcess kalvet(KALVET_PATH, dir.Path());
    ASSERT_TRUE(Up(kalvet)) << kalvet.Stderr();
    if (GetParam().during_run) {
        ASSERT_TRUE(StartRun(bench));
    }
    kalvet.Signal(GetParam().signal);
    EXPECT_TRUE(EndedCleanly(kalvet)) << kalvet.Stderr();
    EXPECT_FALSE(kalvet.Running());
    const std::string ini = ReadBytes(dir.File("Kalvet.ini"));
    EXPECT_NE(ini.find("[FormTuQor]"), std::string::npos) << ini;
    EXPECT_NE(ini.find("Width="), std::string::npos) << ini;
    EXPECT_FALSE(Exists(dir.File("Ok.csv")));
    EXPECT_FALSE(Exists(dir.File("Error.csv")));
    // The close handler switched the device off on the way out.
    EXPECT_NE(bench.Command("state").find("relay=0"), std::string::npos);
    // The lock went with the program: the next start on the folder works.
    KalvetProcess next(KALVET_PATH, dir.Path());
    ASSERT_TRUE(Up(next)) << next.Stderr();
    next.Signal(SIGTERM);
    EXPECT_TRUE(EndedCleanly(next)) << next.Stderr();
}

INSTANTIATE_TEST_SUITE_P(Cases, StopBySignal,
                         ::testing::Values(StopCase{"IdleSigterm", false, SIGTERM},
                                           StopCase{"RunSigterm", true, SIGTERM},
                                           StopCase{"RunSigint", true, SIGINT},
                                           StopCase{"IdleSighup", false, SIGHUP}),
                         [](const ::testing::TestParamInfo<StopCase>& info) {
                             return std::string(info.param.name);
                         });

}  // namespace
