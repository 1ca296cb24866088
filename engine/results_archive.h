#pragma once

#include <cstdint>
#include <deque>
#include <string>

#include "base/local_time.h"
#include "engine/test_result.h"

namespace engine {

// The outcome of one archive write, for the window to show.
struct ArchiveResult {
    bool ok = true;
    std::string path;    // the file that could not be written
    int error = 0;       // the operating system's code
    std::string reason;  // the code in words
    size_t pending = 0;  // records not yet in the archive, kept for the next write
    // The pending records are in the recovery file (they survive the end of
    // the program); false: in memory only (the recovery file could not be
    // written either).
    bool recoverable = true;

    // "Результат не записан в <path>: <reason>"; empty when ok.
    std::string Message() const;
};

// The results archive: "Ok.csv" for passed devices, "Error.csv" for failed
// ones, in the data folder; Windows-1251, ";" after every field, CR LF. A
// new file starts with the header line. Each record is written whole and
// synced, or not at all, so a crash or a full disk never leaves half a
// record. A record that cannot be written is kept, in memory and in the
// recovery file (kRecoveryName in the data folder, rewritten whole and
// atomically, Windows-1251 lines "<archive file name>;<record>"), and goes
// out, in order, with the next write that succeeds or at the next start
// (FlushPending); the recovery file is removed once everything is written.
// One archive object per data folder (the station lock keeps one program).
class ResultsArchive {
  public:
    static constexpr const char* kRecoveryName = "Kalvet.unarchived";

    static constexpr const char* kHeader =
        "Дата;Время;Стенд;S/N;Тест1;Тест2;Тест3;Тест4;Тест5;Тест6;Тест7;Тест8;Тест9;Тест10;Тест11;"
        "Результат;";
    // How long a write waits while another program holds an archive file.
    static constexpr uint32_t kLockWaitMs = 3000;

    // Takes over the records a recovery file left (before any new one).
    explicit ResultsArchive(std::string data_folder, uint32_t lock_wait_ms = kLockWaitMs);

    // Archives one test; failure names the file and the reason.
    ArchiveResult Write(bool passed, const std::string& verdict, int stand, uint32_t sn,
                        const TEST_RESULT& result, const base::LocalTime& when);
    size_t Pending() const { return pending_.size(); }
    // Writes the kept records now (at start-up, before closing).
    ArchiveResult FlushPending();
    std::string RecoveryPath() const { return folder_ + kRecoveryName; }

    // The record line (without CR LF): date, time, stand, S/N, tests 1-11, result.
    static std::string Record(const base::LocalTime& when, int stand, uint32_t sn,
                              const TEST_RESULT& result, const std::string& verdict);
    // A text as one field: ";" becomes ",", CR, LF and other control
    // characters become spaces, and a leading "=", "+" or "@" gets an
    // apostrophe before it so a spreadsheet does not run it as a formula.
    static std::string Field(const std::string& text);

    // Appends one record without keeping it on failure (for callers that
    // hold no archive object).
    static bool WriteArchive(const std::string& data_folder, bool passed,
                             const std::string& verdict, int stand, uint32_t sn,
                             const TEST_RESULT& result, const base::LocalTime& when);

  private:
    struct Line {
        std::string path;
        std::string text;
    };
    // Writes the pending records of one file, oldest first; stops at the first
    // failure and describes it in result.
    bool Flush(const std::string& path, ArchiveResult& result);
    // Both archive files, the first one first; the outcome is the first
    // file's, or any file's failure when any_failure.
    ArchiveResult FlushBoth(const std::string& first, bool any_failure);
    void LoadRecovery();
    // Mirrors pending_ in the recovery file; false when it could not.
    bool SaveRecovery();

    std::string folder_;
    uint32_t lock_wait_ms_;
    std::deque<Line> pending_;
    bool recovery_written_ = true;  // the recovery file matches pending_
};

}  // namespace engine
