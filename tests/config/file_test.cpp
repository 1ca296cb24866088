/*
 * Tests the file layer beneath the settings store: TFile with its open modes, lock-based sharing,
 * line reading and hex dumps; TAppendFile for whole records; and TReplaceFile, which replaces its
 * target only on Commit. SERIAL_LOG, StationLock and FifoBuf are covered as well. Some tests check
 * the permission bits of new and rewritten station files, and that the listed writers refuse a
 * symbolic link, using one table of write attempts. Others use fork and a pipe to hold a lock from
 * a second process, or a small tmpfs to run out of space for real.
 */
#include <errno.h>
#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <filesystem>
#include <functional>
#include <string>
#include <vector>

#include "config/append_file.h"
#include "config/fast_ini_file.h"
#include "config/fifo_buf.h"
#include "config/file.h"
#include "config/replace_file.h"
#include "config/serial_log.h"
#include "config/station_lock.h"
#include "small_tmpfs.h"
#include "temp_dir.h"

namespace config {
namespace {

using testing_support::ReadBytes;
using testing_support::TempDir;
using testing_support::WriteBytes;

// Opens the file for shared reading and calls ReadLine at most ten times, recording each result
// and the line it left; it stops after the first failure, so a list ending in false shows where
// reading stopped.
std::vector<std::pair<bool, std::string>> ReadAllLines(const std::string& path, size_t size) {
    TFile f(path, FileAccess::Read, FileCreation::OpenExisting, FileShare::Read);
    EXPECT_TRUE(f.IsOpen());
    std::vector<std::pair<bool, std::string>> out;
    std::string line;
    for (int i = 0; i < 10; ++i) {
        // size bounds one call: at most size - 1 bytes come back, so a longer line is handed out
        // in pieces.
        const bool ok = f.ReadLine(line, size);
        out.emplace_back(ok, line);
        if (!ok) {
            break;
        }
    }
    return out;
}

using Lines = std::vector<std::pair<bool, std::string>>;

TEST(FileTest, ReadLineCases) {
    struct Case {
        const char* name;
        std::string bytes;
        size_t size;
        Lines expected;
    };
    const std::string long_line(300, 'x');
    // Traces: 300 bytes with size 256 give 255 and then 45; "abc\nd" with size 4 fills the three
    // bytes and leaves its LF for a call that returns an empty line before "d"; a CR is dropped
    // wherever it stands.
    const Case cases[] = {
        {"300-byte line, size 256",
         long_line + "\r\n",
         256,
         {{true, std::string(255, 'x')}, {true, std::string(45, 'x')}, {false, ""}}},
        {"no LF at the end", "a\r\nlast", 256, {{true, "a"}, {true, "last"}, {false, ""}}},
        {"single CR LF", "\r\n", 256, {{true, ""}, {false, ""}}},
        {"CR anywhere is dropped", "a\rb\r\r\nc", 256, {{true, "ab"}, {true, "c"}, {false, ""}}},
        {"LF only", "x\ny\n", 256, {{true, "x"}, {true, "y"}, {false, ""}}},
        {"empty file", "", 256, {{false, ""}}},
        {"line of exactly size-1 bytes leaves its LF",
         "abc\nd",
         4,
         {{true, "abc"}, {true, ""}, {true, "d"}, {false, ""}}},
        {"Windows-1251 becomes UTF-8",
         "\xCF\xF0\xE8\xE2\xE5\xF2\r\n",
         256,
         {{true, "Привет"}, {false, ""}}},
    };
    TempDir dir;
    for (const Case& c : cases) {
        const std::string path = dir.File("lines.txt");
        WriteBytes(path, c.bytes);
        EXPECT_EQ(ReadAllLines(path, c.size), c.expected) << c.name;
    }
}

// A dump line is the prefix, two spaces, uppercase hex pairs, two spaces, then the bytes as text,
// ended by CR LF; bytes of 0x80 and above show as dots, while 0x7F is written as it is. With no
// bytes, only the prefix and four spaces remain. 199 bytes fit, and 200 are refused with nothing
// written.
TEST(FileTest, WriteHexDumpLayout) {
    struct Case {
        const char* name;
        std::vector<uint8_t> bytes;
        bool ok;
        std::string line;
    };
    std::string hex199;
    for (int i = 0; i < 199; ++i) {
        hex199 += "41";
    }
    const Case cases[] = {
        {"three bytes", {0x03, 0x41, 0x42}, true, "RX  034142  .AB\r\n"},
        {"no bytes", {}, true, "RX    \r\n"},
        {"high bytes are dots", {0x7E, 0x7F, 0x80, 0xFF}, true, "RX  7E7F80FF  ~\x7F..\r\n"},
        {"199 bytes", std::vector<uint8_t>(199, 0x41), true,
         "RX  " + hex199 + "  " + std::string(199, 'A') + "\r\n"},
        {"200 bytes", std::vector<uint8_t>(200, 0x41), false, ""},
    };
    TempDir dir;
    for (const Case& c : cases) {
        const std::string path = dir.File("dump.txt");
        {
            TFile f(path, FileAccess::Write, FileCreation::CreateAlways, FileShare::None);
            // The empty row passes a non-null pointer because a null pointer fails even with a
            // count of 0, as the last check shows.
            const uint8_t dummy = 0;
            EXPECT_EQ(
                f.WriteHexDump("RX", c.bytes.empty() ? &dummy : c.bytes.data(), c.bytes.size()),
                c.ok)
                << c.name;
        }
        EXPECT_EQ(ReadBytes(path), c.line) << c.name;
    }
    TFile f(dir.File("x"), FileAccess::Write, FileCreation::CreateAlways, FileShare::None);
    EXPECT_FALSE(f.WriteHexDump("RX", nullptr, 0));
}

TEST(FileTest, OperationsOnAClosedFileFail) {
    // A default TFile is closed: every call returns false, and a failed Write sets Failed.
    TFile f;
    uint8_t buf[4] = {1, 2, 3, 4};
    std::string line;
    EXPECT_FALSE(f.IsOpen());
    EXPECT_FALSE(f.Write(buf, 4));
    EXPECT_TRUE(f.Failed());
    EXPECT_FALSE(f.Read(buf, 4));
    EXPECT_FALSE(f.WriteLine("x"));
    EXPECT_FALSE(f.ReadLine(line, 10));
    EXPECT_FALSE(f.Seek(0, SeekOrigin::Begin));
    EXPECT_FALSE(f.Close());
}

// Traces: after "hello", Seek to 1 reads "ell"; the next read of 3 from position 4 gets only "o",
// fails, and Transferred reports 1; Seek -2 from End reads "lo". WriteText returns the file for
// chaining, WriteLine adds CR LF, and text reaches the disk in Windows-1251.
TEST(FileTest, OpenReadWriteSeek) {
    TempDir dir;
    const std::string path = dir.File("a.bin");
    TFile f;
    EXPECT_FALSE(f.Open(path, FileAccess::Read, FileCreation::OpenExisting, FileShare::Read));
    // LastError carries the errno of the failed open.
    EXPECT_EQ(f.LastError(), static_cast<uint32_t>(ENOENT));
    ASSERT_TRUE(f.Open(path, FileAccess::ReadWrite, FileCreation::CreateNew, FileShare::None));
    EXPECT_FALSE(f.Open(path, FileAccess::Read, FileCreation::OpenExisting, FileShare::Read))
        << "a second Open on an open file must fail";
    EXPECT_TRUE(f.IsOpen());
    EXPECT_FALSE(f.Write("x", 0)) << "no data counts as failure";
    ASSERT_TRUE(f.Write("hello", 5));
    EXPECT_EQ(f.Transferred(), 5u);
    ASSERT_TRUE(f.Seek(1, SeekOrigin::Begin));
    char buf[8] = {};
    EXPECT_TRUE(f.Read(buf, 3));
    EXPECT_EQ(std::string(buf, 3), "ell");
    EXPECT_FALSE(f.Read(buf, 3)) << "end of file before count bytes";
    EXPECT_EQ(f.Transferred(), 1u);
    ASSERT_TRUE(f.Seek(-2, SeekOrigin::End));
    EXPECT_TRUE(f.Read(buf, 2));
    EXPECT_EQ(std::string(buf, 2), "lo");
    f.WriteText("Да").WriteText(";");
    EXPECT_TRUE(f.WriteLine("ок"));
    EXPECT_TRUE(f.Close());
    EXPECT_EQ(ReadBytes(path), "hello\xC4\xE0;\xEE\xEA\r\n");
    TFile again;
    EXPECT_FALSE(again.Open(path, FileAccess::Write, FileCreation::CreateNew, FileShare::None));
    EXPECT_EQ(again.LastError(), static_cast<uint32_t>(EEXIST));
}

// An open TAppendFile locks others out: a writing open fails with EWOULDBLOCK and leaves the
// content as it was, and a shared reader is refused too. After the archive closes, readers that
// share for reading may open side by side.
TEST(FileTest, ShareNoneKeepsOthersOutAndUntouched) {
    TempDir dir;
    const std::string path = dir.File("Ok.csv");
    WriteBytes(path, "old record\r\n");
    TAppendFile archive(path);
    ASSERT_TRUE(archive.IsOpen());
    TFile other;
    EXPECT_FALSE(other.Open(path, FileAccess::Write, FileCreation::CreateAlways, FileShare::None));
    EXPECT_EQ(other.LastError(), static_cast<uint32_t>(EWOULDBLOCK));
    EXPECT_EQ(ReadBytes(path), "old record\r\n") << "a refused open must not empty the file";
    TFile reader;
    EXPECT_FALSE(reader.Open(path, FileAccess::Read, FileCreation::OpenExisting, FileShare::Read));
    archive.Close();
    EXPECT_TRUE(reader.Open(path, FileAccess::Read, FileCreation::OpenExisting, FileShare::Read));
    TFile second_reader;
    EXPECT_TRUE(
        second_reader.Open(path, FileAccess::Read, FileCreation::OpenExisting, FileShare::Read));
}

TEST(FileTest, AppendFileAddsAfterOldContent) {
    TempDir dir;
    const std::string path = dir.File("Error.csv");
    {
        TAppendFile f(path);  // created when missing
        ASSERT_TRUE(f.IsOpen());
        EXPECT_TRUE(f.WriteRecord("первая"));
    }
    {
        TAppendFile f(path);
        EXPECT_TRUE(f.WriteRecord("вторая"));
    }
    EXPECT_EQ(ReadBytes(path), "\xEF\xE5\xF0\xE2\xE0\xFF\r\n\xE2\xF2\xEE\xF0\xE0\xFF\r\n");
    // A missing folder is not created: the file stays closed and WriteRecord fails.
    TAppendFile missing_folder(dir.File("no/such/folder.csv"));
    EXPECT_FALSE(missing_folder.IsOpen());
    EXPECT_FALSE(missing_folder.WriteRecord("x"));
}

// A real full disk: the record that does not fit leaves nothing behind, and
// the next one after space came back starts on a line of its own.
TEST(FileTest, AppendOnAFullDiskWritesWholeRecordsOrNothing) {
    // Without a mounted tmpfs the test is skipped. Fill takes up the free space; then up to ten
    // 1000-byte records are appended, each by a new TAppendFile, until one fails with ENOSPC.
    // expected grows only on success, so the comparison shows the failed record left no bytes.
    testing_support::SmallTmpfs fs(64);
    if (!fs.Mounted()) {
        GTEST_SKIP() << "cannot mount a tmpfs here (not root?)";
    }
    const std::string path = fs.File("Ok.csv");
    ASSERT_TRUE(TAppendFile(path).WriteRecord("header"));
    ASSERT_TRUE(fs.Fill());
    const std::string record(1000, 'r');
    std::string expected = "header\r\n";
    bool failed = false;
    for (int k = 0; k < 10 && !failed; ++k) {
        TAppendFile f(path);
        if (f.WriteRecord(record)) {
            expected += record + "\r\n";
        } else {
            failed = true;
            EXPECT_EQ(f.LastError(), static_cast<uint32_t>(ENOSPC));
        }
    }
    ASSERT_TRUE(failed) << "the disk never filled up";
    EXPECT_EQ(ReadBytes(path), expected) << "no part of the failed record stays";
    fs.Free();
    // After Free, the next record starts right after the last whole record's CR LF.
    ASSERT_TRUE(TAppendFile(path).WriteRecord("next"));
    EXPECT_EQ(ReadBytes(path), expected + "next\r\n");
}

// An opener that holds the file for a moment delays a record, it does not
// lose it; one that holds it past the wait makes the open fail.
TEST(FileTest, AppendWaitsForALockHeldForAMoment) {
    TempDir dir;
    const std::string path = dir.File("Ok.csv");
    int ready[2];
    ASSERT_EQ(::pipe(ready), 0);
    const pid_t holder = ::fork();
    if (holder == 0) {
        // The child takes an exclusive flock, reports through the pipe and holds the lock for 400
        // ms before exiting, which drops it.
        const int fd = ::open(path.c_str(), O_WRONLY | O_CREAT, 0600);
        ::flock(fd, LOCK_EX);
        (void)!::write(ready[1], "1", 1);
        ::usleep(400 * 1000);
        ::_exit(0);
    }
    char c;
    // Blocking on the pipe makes sure the lock is held before either open is tried.
    ASSERT_EQ(::read(ready[0], &c, 1), 1);
    {
        // A wait of 0 gives up at once with EWOULDBLOCK, and the scope closes this file before the
        // patient open.
        TAppendFile impatient(path, 0);
        EXPECT_FALSE(impatient.IsOpen());
        EXPECT_EQ(impatient.LastError(), static_cast<uint32_t>(EWOULDBLOCK));
    }
    // The wait of 5000 outlasts the child's hold, so the open succeeds and the record is kept.
    TAppendFile patient(path, 5000);
    EXPECT_TRUE(patient.IsOpen());
    EXPECT_TRUE(patient.WriteRecord("kept"));
    int status = 0;
    ::waitpid(holder, &status, 0);
    ::close(ready[0]);
    ::close(ready[1]);
    // The child opened the file without writing, so it holds only the one record.
    EXPECT_EQ(ReadBytes(path), "kept\r\n");
}

// Settings (passwords), logs and archives are never readable by others:
// created for owner and group, and a settings file rewritten without the
// bits for others.
TEST(FileTest, StationFilesAreForOwnerAndGroupOnly) {
    TempDir dir;
    // umask 022 would leave read bits for others, yet new settings, archive and log files must
    // come out 0640, so their creation mode leaves others out; a 0664 settings file comes back
    // 0660 after its rewrite. The umask is restored before the checks.
    const mode_t old_umask = ::umask(022);
    const auto mode = [](const std::string& path) {
        struct stat st {};
        ::stat(path.c_str(), &st);
        return st.st_mode & 07777;
    };
    {
        TFastIniFile ini(dir.File("Kalvet.ini"), true);
        ini.WriteString("SETUP", "PasswordMQTT", "secret");
        ASSERT_TRUE(ini.Save());
    }
    ASSERT_TRUE(TAppendFile(dir.File("Ok.csv")).WriteRecord("x"));
    {
        SERIAL_LOG log(dir.File("bus.log"));
        log.Open(true);
        log.WriteText("x");
    }
    WriteBytes(dir.File("old.ini"), "[S]\r\n");
    ::chmod(dir.File("old.ini").c_str(), 0664);
    {
        TFastIniFile old(dir.File("old.ini"));
        old.WriteString("S", "k", "v");
        ASSERT_TRUE(old.Save());
    }
    ::umask(old_umask);
    EXPECT_EQ(mode(dir.File("Kalvet.ini")), 0640u);
    EXPECT_EQ(mode(dir.File("Ok.csv")), 0640u);
    EXPECT_EQ(mode(dir.File("bus.log")), 0640u);
    EXPECT_EQ(mode(dir.File("old.ini")), 0660u) << "group write kept, others dropped";
}

// The backup of a settings file that could not be read whole is a copy of
// its own with the station files' permissions: not a second name of a file
// readable by all (with the MQTT password), and not changed with it.
TEST(FileTest, SettingsBackupIsAPrivateCopy) {
    // The settings file starts at 0644 and an older .bak at 0666, with umask 027; the save of this
    // lossy file must make a new .bak holding the original bytes at 0640, with one link and its
    // own inode, so it is a real copy and not a hard link.
    TempDir dir;
    const std::string path = dir.File("Kalvet.ini");
    const std::string original = "; old\r\n[SETUP]\r\nPasswordMQTT=secret\r\n";
    WriteBytes(path, original);
    ::chmod(path.c_str(), 0644);
    WriteBytes(path + ".bak", "older");
    ::chmod((path + ".bak").c_str(), 0666);
    const mode_t old_umask = ::umask(027);
    {
        TFastIniFile ini(path);
        ini.WriteString("SETUP", "ComPort", "2");
        ASSERT_TRUE(ini.Save());
    }
    ::umask(old_umask);
    struct stat ini_st {};
    struct stat bak_st {};
    ASSERT_EQ(::stat(path.c_str(), &ini_st), 0);
    ASSERT_EQ(::stat((path + ".bak").c_str(), &bak_st), 0);
    EXPECT_EQ(ReadBytes(path + ".bak"), original);
    EXPECT_EQ(bak_st.st_mode & 07777, 0640u);
    EXPECT_EQ(bak_st.st_nlink, 1u);
    EXPECT_NE(bak_st.st_ino, ini_st.st_ino);
    // The copy stays as it was when the file is changed in place.
    int error = 0;
    // KeepCopy(source, copy, error) returns whether the copy was made and puts the errno in error.
    ASSERT_TRUE(TReplaceFile::KeepCopy(path, path + ".bak", error));
    const std::string kept = ReadBytes(path + ".bak");
    WriteBytes(path, "changed in place");
    EXPECT_EQ(ReadBytes(path + ".bak"), kept);
}

// Every writer of the data folder refuses a symbolic link under its file's
// name, with ELOOP or the link's path, and the file it points to outside the
// folder stays untouched.
TEST(FileTest, WritersRefuseSymbolicLinks) {
    // Each lambda returns true when it wrote, or when it failed for a reason other than a refused
    // link, so EXPECT_FALSE below demands a refusal with ELOOP or the matching message. Every case
    // runs against a link to an existing file and against a dangling link.
    struct Case {
        const char* name;
        std::function<bool(const std::string& link)> write;  // true: written
    };
    const Case cases[] = {
        {"plain file opened for writing",
         [](const std::string& link) {
             TFile f(link, FileAccess::Write, FileCreation::OpenAlways, FileShare::None);
             return f.IsOpen() || f.LastError() != ELOOP;
         }},
        {"plain file created anew",
         [](const std::string& link) {
             TFile f(link, FileAccess::ReadWrite, FileCreation::CreateAlways, FileShare::None);
             return f.IsOpen() || f.LastError() != ELOOP;
         }},
        {"archive record",
         [](const std::string& link) {
             TAppendFile f(link);
             return f.WriteRecord("record") || f.LastError() != ELOOP;
         }},
        {"whole-file replace",
         [](const std::string& link) {
             TReplaceFile f(link);
             return f.IsOpen() || f.LastError() != ELOOP || f.Write("new", 3) || f.Commit();
         }},
        {"settings save",
         [](const std::string& link) {
             // Opening the store on a link reads nothing and leaves exactly one notice; a later
             // Save must fail too, with the matching SaveProblem.
             TFastIniFile ini(link);
             const std::vector<std::string> notices = ini.TakeNotices();
             if (notices.size() != 1 ||
                 notices[0] !=
                     "Файл " + link + " не прочитан: на месте файла символическая ссылка") {
                 return true;
             }
             ini.WriteString("SETUP", "ComPort", "5");
             return ini.Save() ||
                    ini.SaveProblem() !=
                        "Файл " + link + " не сохранён: на месте файла символическая ссылка";
         }},
        {"settings backup",
         [](const std::string& link) {
             // The link is moved to the .bak name so that KeepCopy's destination is the link, and
             // it is moved back afterwards so the loop's cleanup finds it.
             const std::string ini = link + "-source.ini";
             WriteBytes(ini, "[S]\r\n");
             std::filesystem::rename(link, ini + ".bak");
             int error = 0;
             const bool kept = TReplaceFile::KeepCopy(ini, ini + ".bak", error);
             std::filesystem::rename(ini + ".bak", link);
             return kept || error != ELOOP;
         }},
        {"station lock",
         [](const std::string& link) {
             // The link becomes the lock file inside a folder, and Problem must start with that
             // file's path and ": "; moving it back lets the loop remove it.
             const std::string folder = link + "-folder/";
             std::filesystem::create_directories(folder);
             std::filesystem::rename(link, folder + StationLock::kFileName);
             StationLock lock;
             const bool held = lock.Acquire(folder);
             const std::string problem = lock.Problem();
             std::filesystem::rename(folder + StationLock::kFileName, link);
             return held || problem.find(folder + StationLock::kFileName + ": ") != 0;
         }},
        {"protocol log",
         [](const std::string& link) {
             // A log opened on a link must end up disabled.
             SERIAL_LOG log(link);
             log.Open(true);
             log.WriteText("line");
             return log.Enabled();
         }},
    };
    TempDir outside;
    TempDir data;
    // The victim lies outside the data folder, and missing must never be created through the
    // dangling link.
    const std::string victim = outside.File("victim.txt");
    const std::string missing = outside.File("missing.txt");
    for (const Case& c : cases) {
        // The victim is rewritten each round, so a write through the link in one case cannot carry
        // over into the next.
        WriteBytes(victim, "untouched");
        const std::string link = data.File("link");
        const std::string dangling = data.File("dangling");
        std::filesystem::create_symlink(victim, link);
        std::filesystem::create_symlink(missing, dangling);
        EXPECT_FALSE(c.write(link)) << c.name;
        EXPECT_FALSE(c.write(dangling)) << c.name << " (dangling link)";
        EXPECT_EQ(ReadBytes(victim), "untouched") << c.name;
        EXPECT_FALSE(std::filesystem::exists(missing)) << c.name;
        EXPECT_TRUE(std::filesystem::is_symlink(link)) << c.name;
        std::filesystem::remove(link);
        std::filesystem::remove(dangling);
    }
    // Reading an existing file may go through a link (an imported file).
    std::filesystem::create_symlink(victim, data.File("import"));
    TFile in(data.File("import"), FileAccess::Read, FileCreation::OpenExisting, FileShare::Read);
    EXPECT_TRUE(in.IsOpen());
}

// TReplaceFile writes elsewhere until Commit, and the old bytes stay meanwhile; without Commit the
// temporary file is removed, leaving one entry in the folder. Commit works once and a second call
// fails, as does Commit when the folder is missing.
TEST(FileTest, ReplaceFileKeepsTheOldFileUntilCommit) {
    TempDir dir;
    const std::string path = dir.File("data.csv");
    WriteBytes(path, "old");
    {
        TReplaceFile f(path);
        ASSERT_TRUE(f.IsOpen());
        EXPECT_TRUE(f.Write("new", 3));
        EXPECT_EQ(ReadBytes(path), "old");
        // Destroyed without Commit: the old file stays, the temporary goes.
    }
    EXPECT_EQ(ReadBytes(path), "old");
    EXPECT_EQ(std::distance(std::filesystem::directory_iterator(dir.Path()),
                            std::filesystem::directory_iterator()),
              1);
    {
        TReplaceFile f(path);
        EXPECT_TRUE(f.Write("new", 3));
        EXPECT_TRUE(f.Commit());
        EXPECT_FALSE(f.Commit());
    }
    EXPECT_EQ(ReadBytes(path), "new");
    TReplaceFile nowhere(dir.File("missing/x.ini"));
    EXPECT_FALSE(nowhere.IsOpen());
    EXPECT_FALSE(nowhere.Commit());
}

// FifoBuf is filled by writing Storage directly and declaring the count with SetFilled; Get then
// hands bytes out in order and fails when empty, and Reset discards what is left.
TEST(FifoBufTest, FillAndDrain) {
    FifoBuf fifo;
    // Capacity is fixed at 16384 bytes.
    EXPECT_EQ(fifo.Capacity(), 16384u);
    uint8_t byte = 0;
    EXPECT_FALSE(fifo.Get(byte));
    for (int i = 0; i < 10; ++i) {
        fifo.Storage()[i] = static_cast<uint8_t>(i + 1);
    }
    fifo.SetFilled(10);
    EXPECT_EQ(fifo.Count(), 10u);
    for (int i = 0; i < 10; ++i) {
        ASSERT_TRUE(fifo.Get(byte));
        EXPECT_EQ(byte, i + 1);
    }
    EXPECT_EQ(fifo.Count(), 0u);
    EXPECT_FALSE(fifo.Get(byte));
    fifo.SetFilled(3);
    fifo.Reset();
    EXPECT_EQ(fifo.Count(), 0u);
    EXPECT_FALSE(fifo.Get(byte));
}

// A buffer filled to capacity reports Count 16384 and yields every byte once, in order; the bound
// on got stops the loop if Get kept succeeding. The i*7 pattern differs across any 256 consecutive
// positions because 7 is odd, so a repeated or skipped byte shows.
TEST(FifoBufTest, CompletelyFullBufferHandsOutEachByteOnce) {
    FifoBuf fifo;
    for (size_t i = 0; i < fifo.Capacity(); ++i) {
        fifo.Storage()[i] = static_cast<uint8_t>(i * 7);
    }
    fifo.SetFilled(fifo.Capacity());
    EXPECT_EQ(fifo.Count(), 16384u);
    size_t got = 0;
    uint8_t byte = 0;
    while (fifo.Get(byte) && got <= fifo.Capacity()) {
        EXPECT_EQ(byte, static_cast<uint8_t>(got * 7));
        ++got;
    }
    EXPECT_EQ(got, 16384u);
    EXPECT_EQ(fifo.Count(), 0u);
}

}  // namespace
}  // namespace config
