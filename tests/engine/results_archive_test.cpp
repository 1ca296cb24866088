/*
 * Checks the results archive on disk. The static helpers WriteArchive, Field and Record build
 * semicolon-separated, CRLF-ended records in Ok.csv for passed runs and Error.csv for failed ones.
 * A ResultsArchive object also keeps any record it could not write as pending and copies it into a
 * recovery file in the same folder. Pending records go out ahead of the next Write, or through
 * FlushPending, and a new archive on that folder takes them over from the recovery file. The cases
 * cover a full disk on a small tmpfs, folders or symbolic links in place of the files, and a lock
 * held by another program.
 */
#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/file.h>
#include <unistd.h>

#include <filesystem>

#include "config/small_tmpfs.h"
#include "config/temp_dir.h"
#include "engine/results_archive.h"
#include "rig.h"

namespace engine {
namespace {

// A fixed local time for every record, so the date and time columns of each expected line are
// constant.
base::LocalTime When() {
    base::LocalTime t;
    t.year = 2026;
    t.month = 3;
    t.day = 7;
    t.hour = 9;
    t.minute = 5;
    t.second = 4;
    return t;
}

// The first write creates Ok.csv and puts the header before its record. The second write only
// appends a record.
TEST(ResultsArchiveTest, NewFileGetsTheHeaderThenRecords) {
    testing_support::TempDir dir;
    // Only texts 0 to 10 become columns: the expected line has text[0], nine empty columns and
    // text[10], so text[11] never appears.
    TEST_RESULT r;
    r.text[0] = "S/N: 0";
    r.text[10] = "RSSI=-61,SNR=9";
    r.text[11] = "not archived";
    ASSERT_TRUE(
        ResultsArchive::WriteArchive(dir.Path() + "/", true, "OK", 7, 4294967295u, r, When()));
    ASSERT_TRUE(ResultsArchive::WriteArchive(dir.Path() + "/", true, "OK", 7, 12, r, When()));
    const std::string header =
        "\xC4\xE0\xF2\xE0;\xC2\xF0\xE5\xEC\xFF;\xD1\xF2\xE5\xED\xE4;S/N;\xD2\xE5\xF1\xF2"
        "1;";
    const std::string text = testing_support::ReadBytes(dir.File("Ok.csv"));
    EXPECT_EQ(text.rfind(header, 0), 0u);
    // Each record holds date, time, the number given before the serial, the serial, the eleven
    // text columns and the verdict, each closed by a semicolon.
    EXPECT_NE(text.find("\xD0\xE5\xE7\xF3\xEB\xFC\xF2\xE0\xF2;\r\n"
                        "07.03.2026;09.05.04;7;4294967295;S/N: 0;;;;;;;;;;RSSI=-61,SNR=9;OK;\r\n"
                        "07.03.2026;09.05.04;7;12;"),
              std::string::npos)
        << text;
    // Three line ends: the header and two records.
    EXPECT_EQ(std::count(text.begin(), text.end(), '\n'), 3);
}

// A failed run goes to Error.csv. All its text columns are empty here, so only the verdict follows
// the run of semicolons.
TEST(ResultsArchiveTest, FailureRecordCarriesTheFailureText) {
    testing_support::TempDir dir;
    TEST_RESULT r;
    ASSERT_TRUE(ResultsArchive::WriteArchive(
        dir.Path() + "/", false, "Пониженное напряжение питания U220=170", 3, 0, r, When()));
    const std::string text = testing_support::ReadBytes(dir.File("Error.csv"));
    // The Cyrillic verdict is stored one byte per letter, not as UTF-8, while its ASCII tail stays
    // unchanged.
    EXPECT_NE(
        text.find("07.03.2026;09.05.04;3;0;;;;;;;;;;;;\xCF\xEE\xED\xE8\xE6\xE5\xED\xED\xEE"
                  "\xE5 \xED\xE0\xEF\xF0\xFF\xE6\xE5\xED\xE8\xE5 \xEF\xE8\xF2\xE0\xED\xE8\xFF "
                  "U220=170;\r\n"),
        std::string::npos);
    // A folder that does not exist is not created; WriteArchive returns false.
    EXPECT_FALSE(
        ResultsArchive::WriteArchive(dir.Path() + "/missing/", false, "x", 1, 1, r, When()));
}

// Foreign texts (a server's error page, a device's answer) never shift the
// columns or reach a spreadsheet as a formula.
TEST(ResultsArchiveTest, FieldsAreCleanedForTheSpreadsheet) {
    struct Case {
        std::string text;
        std::string field;
    };
    // Semicolons become commas, so columns never shift. CR, LF, tab and other control bytes,
    // including 0x7F, each become one space. A leading =, + or @ gets an apostrophe in front, but
    // a leading minus stays, so -61 remains a number. Cyrillic text and the empty string pass
    // through unchanged.
    const Case cases[] = {
        {"RSSI=-61,SNR=9", "RSSI=-61,SNR=9"},
        {"a;b;c", "a,b,c"},
        {"<html>\r\n<body>503</body>", "<html>  <body>503</body>"},
        {"tab\there\x01\x1F\x7F", "tab here   "},
        {"=HYPERLINK(\"x\")", "'=HYPERLINK(\"x\")"},
        {"+7 999", "'+7 999"},
        {"@SUM(A1)", "'@SUM(A1)"},
        {"-61", "-61"},
        {"Ошибка: U=170", "Ошибка: U=170"},
        {"", ""},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(ResultsArchive::Field(c.text), c.field) << c.text;
    }
    TEST_RESULT r;
    r.text[3] = "I=95;I0=20\r\n";
    // Record cleans the verdict as well as the texts: "=1+1;\n" becomes "'=1+1, ". The line itself
    // carries no CRLF.
    const std::string line = ResultsArchive::Record(When(), 1, 2, r, "=1+1;\n");
    EXPECT_EQ(line, "07.03.2026;09.05.04;1;2;;;;I=95,I0=20  ;;;;;;;;'=1+1, ;");
    // Sixteen semicolons: four leading columns, eleven texts and the verdict.
    EXPECT_EQ(std::count(line.begin(), line.end(), ';'), 16);
}

// A passed test whose record meets a full disk: the window learns the file
// and the reason, and the record goes out with the next one once there is
// room again.
TEST(ResultsArchiveTest, FullDiskKeepsTheRecordUntilTheNextWrite) {
    // The tmpfs mount needs privileges, so the test skips where it cannot mount one.
    testing_support::SmallTmpfs fs(64);
    if (!fs.Mounted()) {
        GTEST_SKIP() << "cannot mount a tmpfs here (not root?)";
    }
    testing_support::Rig rig;
    rig.server.answers = {{true, "4711", ""}};
    // A real passed run on the rig supplies a full TEST_RESULT, so the kept record has realistic
    // length.
    ASSERT_TRUE(rig.RunTest());
    ASSERT_TRUE(rig.events.Saw("test passed 4711"));
    const TEST_RESULT passed = rig.thread->test_result;

    ResultsArchive archive(fs.Path() + "/");
    ASSERT_TRUE(fs.Fill());
    // With the disk filled, the write fails with ENOSPC and the record stays pending. The recovery
    // file cannot be written either, so recoverable is false.
    const ArchiveResult full = archive.Write(true, "OK", 7, 4711, passed, When());
    EXPECT_FALSE(full.ok);
    EXPECT_EQ(full.path, fs.File("Ok.csv"));
    EXPECT_EQ(full.error, ENOSPC);
    EXPECT_EQ(full.Message(),
              "Результат не записан в " + fs.File("Ok.csv") + ": нет места на диске");
    EXPECT_EQ(full.pending, 1u);
    EXPECT_FALSE(full.recoverable) << "no room for the recovery file either";
    // A failed first write leaves Ok.csv without any bytes, not even part of the header.
    EXPECT_EQ(testing_support::ReadBytes(fs.File("Ok.csv")), "") << "no half header";

    fs.Free();
    TEST_RESULT failed;
    // A write to Error.csv first sends out the record kept for Ok.csv. Ok.csv then holds the
    // header plus that one record, ending in the OK verdict.
    const ArchiveResult next = archive.Write(false, "Ошибка", 7, 4712, failed, When());
    EXPECT_TRUE(next.ok) << next.Message();
    EXPECT_EQ(next.pending, 0u);
    EXPECT_EQ(archive.Pending(), 0u);
    const std::string ok_csv = testing_support::ReadBytes(fs.File("Ok.csv"));
    EXPECT_EQ(std::count(ok_csv.begin(), ok_csv.end(), '\n'), 2) << ok_csv;
    EXPECT_NE(ok_csv.find("\r\n07.03.2026;09.05.04;7;4711;"), std::string::npos) << ok_csv;
    EXPECT_EQ(ok_csv.substr(ok_csv.size() - 6), ";OK;\r\n");
    EXPECT_NE(testing_support::ReadBytes(fs.File("Error.csv")).find(";7;4712;"), std::string::npos);
    // With nothing pending, the recovery file is removed.
    EXPECT_FALSE(std::filesystem::exists(fs.File(ResultsArchive::kRecoveryName)));
}

// A verdict the archive refuses (here a folder under the archive's name,
// which fails for root too) is kept in the recovery file, byte for byte as
// the archive would have got it, and reaches the archive at the next start
// or with the next record of a new run; then the recovery file goes.
TEST(ResultsArchiveTest, UnarchivedVerdictsSurviveTheProgramInTheRecoveryFile) {
    TEST_RESULT r;
    r.text[0] = "S/N: 4711";
    r.text[4] = "Освещённость: 20 лк";
    const std::string failed_verdict = "Ошибка: U=170 — «низкое»";
    // What the archive holds when nothing goes wrong.
    testing_support::TempDir direct;
    // Writes the same two records into a separate folder where nothing fails, so the bytes the
    // recovery path must reproduce are known.
    ASSERT_TRUE(ResultsArchive::WriteArchive(direct.Path() + "/", false, failed_verdict, 7, 4711, r,
                                             When()));
    ASSERT_TRUE(ResultsArchive::WriteArchive(direct.Path() + "/", true, "OK", 7, 4712, r, When()));
    const std::string want_error = testing_support::ReadBytes(direct.File("Error.csv"));
    const std::string want_ok = testing_support::ReadBytes(direct.File("Ok.csv"));
    // A record is everything after the header's CRLF.
    const std::string error_record = want_error.substr(want_error.find("\r\n") + 2);
    const std::string ok_record = want_ok.substr(want_ok.find("\r\n") + 2);

    // Runs twice. The first pass sends the taken-over records out through FlushPending; the second
    // sends them ahead of a new run's Write.
    for (const bool at_start : {true, false}) {
        testing_support::TempDir dir;
        const std::string folder = dir.Path() + "/";
        const std::string recovery = dir.File(ResultsArchive::kRecoveryName);
        // Folders under the archive names make opening the files fail, even for root.
        std::filesystem::create_directory(dir.File("Error.csv"));
        std::filesystem::create_directory(dir.File("Ok.csv"));
        {
            ResultsArchive archive(folder);
            const ArchiveResult refused = archive.Write(false, failed_verdict, 7, 4711, r, When());
            EXPECT_FALSE(refused.ok);
            EXPECT_EQ(refused.Message(),
                      "Результат не записан в " + dir.File("Error.csv") + ": на месте файла папка");
            // Recoverable, because the recovery file beside them can still be written.
            EXPECT_TRUE(refused.recoverable);
            EXPECT_FALSE(archive.Write(true, "OK", 7, 4712, r, When()).ok);
            EXPECT_EQ(archive.Pending(), 2u);
            // The recovery file holds each refused record prefixed by its file name and a
            // semicolon, in the order of the writes.
            EXPECT_EQ(testing_support::ReadBytes(recovery),
                      "Error.csv;" + error_record + "Ok.csv;" + ok_record);
            // The program ends here (closed, or stopped by a signal).
        }
        std::filesystem::remove(dir.File("Error.csv"));
        std::filesystem::remove(dir.File("Ok.csv"));
        // A fresh archive on the same folder reads the recovery file when it is constructed.
        ResultsArchive next_run(folder);
        EXPECT_EQ(next_run.Pending(), 2u) << "taken over from the recovery file";
        if (at_start) {
            const ArchiveResult flushed = next_run.FlushPending();
            EXPECT_TRUE(flushed.ok) << flushed.Message();
            EXPECT_EQ(testing_support::ReadBytes(dir.File("Error.csv")), want_error);
            EXPECT_EQ(testing_support::ReadBytes(dir.File("Ok.csv")), want_ok);
        } else {
            EXPECT_TRUE(next_run.Write(true, "OK", 7, 4713, r, When()).ok);
            EXPECT_EQ(testing_support::ReadBytes(dir.File("Error.csv")), want_error);
            const std::string ok_csv = testing_support::ReadBytes(dir.File("Ok.csv"));
            // Ok.csv starts with exactly the bytes of the direct file, so the kept record precedes
            // the new one.
            EXPECT_EQ(ok_csv.rfind(want_ok, 0), 0u) << "the kept record first";
            EXPECT_NE(ok_csv.find(";7;4713;", want_ok.size()), std::string::npos);
        }
        EXPECT_EQ(next_run.Pending(), 0u);
        EXPECT_FALSE(std::filesystem::exists(recovery)) << at_start;
        // A third archive finds nothing pending, so no record is written twice.
        EXPECT_EQ(ResultsArchive(folder).Pending(), 0u) << "nothing written twice";
    }
}

// An archive name that is a symbolic link is refused with its path; the file
// it points to outside the data folder stays untouched, and so does one
// under the recovery file's name.
TEST(ResultsArchiveTest, SymbolicLinksAreRefusedWithTheirPath) {
    testing_support::TempDir outside;
    testing_support::TempDir dir;
    testing_support::WriteBytes(outside.File("victim"), "Ok.csv;a record from elsewhere\r\n");
    // Both the archive name and the recovery name are links to a file outside the data folder.
    std::filesystem::create_symlink(outside.File("victim"), dir.File("Ok.csv"));
    std::filesystem::create_symlink(outside.File("victim"),
                                    dir.File(ResultsArchive::kRecoveryName));
    ResultsArchive archive(dir.Path() + "/");
    // The linked recovery name is not read, even though its target looks like a recovery record.
    EXPECT_EQ(archive.Pending(), 0u) << "no records taken through a link";
    TEST_RESULT r;
    const ArchiveResult refused = archive.Write(true, "OK", 1, 1, r, When());
    EXPECT_EQ(refused.Message(), "Результат не записан в " + dir.File("Ok.csv") +
                                     ": на месте файла символическая ссылка");
    EXPECT_FALSE(refused.recoverable);
    EXPECT_EQ(testing_support::ReadBytes(outside.File("victim")),
              "Ok.csv;a record from elsewhere\r\n");
}

// Another program holding the archive past the wait: the record is kept and
// the reason named; it is written once the file is free.
TEST(ResultsArchiveTest, LockHeldPastTheWaitKeepsTheRecord) {
    testing_support::TempDir dir;
    const std::string path = dir.File("Error.csv");
    // The test holds an exclusive flock on Error.csv. The archive's second constructor argument,
    // 100, is the wait after which it gives up.
    const int holder = ::open(path.c_str(), O_WRONLY | O_CREAT | O_CLOEXEC, 0600);
    ASSERT_EQ(::flock(holder, LOCK_EX), 0);
    ResultsArchive archive(dir.Path() + "/", 100);
    TEST_RESULT r;
    const ArchiveResult busy = archive.Write(false, "первый", 1, 1, r, When());
    EXPECT_FALSE(busy.ok);
    EXPECT_EQ(busy.Message(), "Результат не записан в " + path + ": файл занят другой программой");
    EXPECT_EQ(busy.pending, 1u);
    // The refused record is kept in the recovery file under the Error.csv prefix.
    EXPECT_NE(
        testing_support::ReadBytes(dir.File(ResultsArchive::kRecoveryName)).find("Error.csv;"),
        std::string::npos);
    ::close(holder);
    // Once the lock is gone, the next write puts the kept record first, then its own.
    const ArchiveResult free = archive.Write(false, "второй", 1, 2, r, When());
    EXPECT_TRUE(free.ok);
    const std::string text = testing_support::ReadBytes(path);
    EXPECT_LT(text.find(";1;1;"), text.find(";1;2;")) << "the kept record comes first";
    // Three line ends: the header and the two records.
    EXPECT_EQ(std::count(text.begin(), text.end(), '\n'), 3);
}

}  // namespace
}  // namespace engine
