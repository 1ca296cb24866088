#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>

#include "config/temp_dir.h"
#include "services/http_get.h"
#include "services/installer_download.h"
#include "services/program_version.h"
#include "services/release_history.h"
#include "sim/bench_http_server.h"

namespace services {
namespace {

TEST(ReleaseHistoryTest, ExampleHistory) {
    ReleaseHistory h;
    const std::string text =
        "+ before any release\r\n1.0.5.2 (12.03.2021)\r\n+ Новое окно\r\n1.0.4.0 (01.02.2021)\n"
        "-\tИсправлена ошибка\n1.0.3.0 (10.01.2021)\n* Первый выпуск\n";
    ASSERT_EQ(h.Fill(text, {1, 0, 3, 0}), 2);
    EXPECT_EQ(VersionText(h.Newest()), "1.0.5.2");
    EXPECT_EQ(h.releases[0].title, "Версия: 1.0.5.2  Дата: (12.03.2021)");
    ASSERT_EQ(h.releases[0].changes.size(), 1u);
    EXPECT_EQ(h.releases[0].changes[0].icon, 1);
    EXPECT_EQ(h.releases[0].changes[0].text, "Новое окно");
    ASSERT_EQ(h.releases[1].changes.size(), 1u);
    EXPECT_EQ(h.releases[1].changes[0].icon, 3);
    EXPECT_EQ(h.releases[1].changes[0].text, "   Исправлена ошибка") << "a tab is four spaces";
}

TEST(ReleaseHistoryTest, Rules) {
    struct Case {
        const char* name;
        std::string text;
        ProgramVersion running;
        int count;
    };
    const Case cases[] = {
        {"first release equals the running one", "1.0.3.0 (x)\n+ a\n", {1, 0, 3, 0}, 0},
        {"\"2.0\" stops the reading", "3.0.0.0\n+ a\n2.0\n1.9.0.0\n", {1, 0, 0, 0}, 1},
        {"1.2.10.0 is newer than 1.2.9.5", "1.2.10.0\n", {1, 2, 9, 5}, 1},
        {"unreadable running version: everything newer", "0.0.0.1\n0.0.0.0\n", {0, 0, 0, 0}, 1},
        {"older first: nothing", "1.0.0.0\n2.0.0.0\n", {1, 5, 0, 0}, 0},
        {"short lines skipped", "\n1\n1.1.1.1 (d)\n", {1, 0, 0, 0}, 1},
    };
    for (const Case& c : cases) {
        ReleaseHistory h;
        EXPECT_EQ(h.Fill(c.text, c.running), c.count) << c.name;
    }
    ReleaseHistory h;
    h.Fill("9.0.0.0\n* Новая функция\n! x\nQ y\n", {0, 0, 0, 0});
    ASSERT_EQ(h.releases.at(0).changes.size(), 3u);
    EXPECT_EQ(h.releases[0].changes[0].icon, 2);
    EXPECT_EQ(h.releases[0].changes[0].text, "Новая функция");
    EXPECT_EQ(h.releases[0].changes[1].icon, 5);
    EXPECT_EQ(h.releases[0].changes[2].icon, 4);
    EXPECT_EQ(h.releases[0].date, "");
    EXPECT_EQ(h.releases[0].title, "Версия: 9.0.0.0  Дата: ");
}

TEST(ProgramVersionTest, EmbeddedVersion) {
    ProgramVersion v{};
    char self[4096];
    const ssize_t n = ::readlink("/proc/self/exe", self, sizeof self - 1);
    ASSERT_GT(n, 0);
    self[n] = 0;
    ASSERT_TRUE(GetFileVersion(self, v));
    EXPECT_EQ(v, BuiltVersion());
    testing_support::TempDir dir;
    testing_support::WriteBytes(dir.File("plain"), "no version here KALVET-FILE-VERSION:x;");
    EXPECT_FALSE(GetFileVersion(dir.File("plain"), v));
    EXPECT_FALSE(GetFileVersion(dir.File("missing"), v));
    EXPECT_TRUE(Newer({1, 2, 10, 0}, {1, 2, 9, 5}));
    EXPECT_FALSE(Newer({1, 2, 9, 5}, {1, 2, 9, 5}));
}

TEST(UpdateDownloadTest, HistoryAndInstaller) {
    sim::BenchHttpServer server;
    ASSERT_TRUE(server.Start());
    const std::string base = "http://" + server.Host() + "/update/kalvet/";
    const HttpResult history = HttpGet(base + "release_r.txt");
    EXPECT_EQ(history.code, 200);
    ReleaseHistory h;
    EXPECT_EQ(h.Fill(history.body, {1, 0, 3, 0}), 2);

    EXPECT_EQ(InstallerDownload::Percent(6172839, 12345678), 50);
    EXPECT_EQ(InstallerDownload::Percent(5, 0), 0);
    EXPECT_STREQ(sim::BenchHttpServer::kInstallerName, kInstallerName) << "the bench serves it";

    testing_support::TempDir dir;
    const std::string folder = dir.Path() + "/Update/";
    server.SetInstallerSize(12345678);
    InstallerDownload d;
    d.Start(base + sim::BenchHttpServer::kInstallerName, folder, "kalvet_amd64.deb");
    d.Join();
    ASSERT_EQ(d.Result(), InstallerDownload::Outcome::Done);
    EXPECT_EQ(d.Expected(), 12345678u);
    EXPECT_EQ(d.PercentText(), "100 %");
    EXPECT_EQ(std::filesystem::file_size(folder + "kalvet_amd64.deb"), 12345678u);

    server.SetUpdateError(404);
    InstallerDownload missing;
    missing.Start(base + sim::BenchHttpServer::kInstallerName, folder, "other.deb");
    missing.Join();
    EXPECT_EQ(missing.Result(), InstallerDownload::Outcome::Failed);
    EXPECT_EQ(missing.StatusLine(), "HTTP/1.1 404 Not Found");
    EXPECT_FALSE(std::filesystem::exists(folder + "other.deb"));
    const HttpResult no_history = HttpGet(base + "release_r.txt");
    EXPECT_EQ(no_history.code, 404);
}

// The demo's bench serves the package scripts/package built, byte for byte.
TEST(UpdateDownloadTest, BenchServesARealInstallerFile) {
    testing_support::TempDir dir;
    std::string package(300000, '\0');
    for (size_t k = 0; k < package.size(); ++k) {
        package[k] = static_cast<char>((k * 7919) >> 5);
    }
    testing_support::WriteBytes(dir.File("kalvet_9.8.7.6_amd64.deb"), package);
    sim::BenchHttpServer server;
    EXPECT_FALSE(server.LoadInstaller(dir.File("missing.deb")));
    ASSERT_TRUE(server.LoadInstaller(dir.File("kalvet_9.8.7.6_amd64.deb")));
    ASSERT_TRUE(server.Start());
    const std::string folder = dir.Path() + "/Update/";
    InstallerDownload d;
    d.Start("http://" + server.Host() + "/update/kalvet/" + sim::BenchHttpServer::kInstallerName,
            folder, kInstallerName);
    d.Join();
    ASSERT_EQ(d.Result(), InstallerDownload::Outcome::Done);
    EXPECT_EQ(testing_support::ReadBytes(folder + kInstallerName), package);
}

TEST(UpdateDownloadTest, CancelLeavesNoPartialInstaller) {
    sim::BenchHttpServer server;
    ASSERT_TRUE(server.Start());
    server.SetInstallerSize(20 * 1024 * 1024);
    server.SetThrottle(true);  // about 30 MB/s: takes a while
    testing_support::TempDir dir;
    const std::string folder = dir.Path() + "/Update/";
    InstallerDownload d;
    d.Start("http://" + server.Host() + "/update/kalvet/" + sim::BenchHttpServer::kInstallerName,
            folder, "kalvet_amd64.deb");
    while (d.Received() < 1024 * 1024 && d.Result() == InstallerDownload::Outcome::Running) {
        ::usleep(1000);
    }
    EXPECT_GT(d.Expected(), 0u);
    EXPECT_LT(d.Received(), d.Expected());
    d.Cancel();
    d.Join();
    EXPECT_EQ(d.Result(), InstallerDownload::Outcome::Cancelled);
    EXPECT_EQ(std::distance(std::filesystem::directory_iterator(folder),
                            std::filesystem::directory_iterator()),
              0)
        << "neither the installer nor a temporary file is left";
}

TEST(UpdateDownloadTest, OpenWithDesktopUsesTheDefaultHandler) {
    testing_support::TempDir dir;
    const std::string seen = dir.File("opened");
    testing_support::WriteBytes(dir.File("xdg-open"), "#!/bin/sh\necho \"$1\" > " + seen + "\n");
    std::filesystem::permissions(dir.File("xdg-open"), std::filesystem::perms::owner_all);
    const std::string old_path = ::getenv("PATH") ? ::getenv("PATH") : "";
    ::setenv("PATH", (dir.Path() + ":" + old_path).c_str(), 1);
    EXPECT_TRUE(OpenWithDesktop("/tmp/kalvet_amd64.deb"));
    ::setenv("PATH", old_path.c_str(), 1);
    EXPECT_EQ(testing_support::ReadBytes(seen), "/tmp/kalvet_amd64.deb\n");
}

// A start that fails says why: the handler's own exit code, or no handler.
TEST(UpdateDownloadTest, OpenWithDesktopNamesWhyItFailed) {
    testing_support::TempDir dir;
    const std::string old_path = ::getenv("PATH") ? ::getenv("PATH") : "";
    const std::pair<const char*, std::string> cases[] = {
        {"#!/bin/sh\nexit 3\n", "нет программы, открывающей такие файлы"},
        {"#!/bin/sh\nexit 4\n", "программа установки не запустилась"},
        {"#!/bin/sh\nexit 9\n", "xdg-open завершился с кодом 9"},
        {nullptr, "программа xdg-open не найдена"},
    };
    for (const auto& [script, text] : cases) {
        std::filesystem::remove(dir.File("xdg-open"));
        if (script != nullptr) {
            testing_support::WriteBytes(dir.File("xdg-open"), script);
            std::filesystem::permissions(dir.File("xdg-open"), std::filesystem::perms::owner_all);
        }
        ::setenv("PATH", dir.Path().c_str(), 1);  // nothing else answers to the name
        std::string reason;
        const bool opened = OpenWithDesktop("/tmp/kalvet_amd64.deb", reason);
        ::setenv("PATH", old_path.c_str(), 1);
        EXPECT_FALSE(opened) << text;
        EXPECT_EQ(reason, text);
    }
}

}  // namespace
}  // namespace services
