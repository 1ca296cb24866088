/*
 * Writes one line per tested device to Ok.csv or Error.csv in the data folder and keeps every
 * record that could not be written in pending_, which the recovery file mirrors. The constructor
 * loads that file before any new record, so older records stay ahead of new ones. Write queues its
 * record and calls FlushBoth, which flushes the record's own file and then the other one, each
 * oldest first. FlushBoth then rewrites or removes the recovery file whenever pending_ changed or
 * the file is known to be out of date.
 */
#include "engine/results_archive.h"

#include <errno.h>

#include <cstdio>
#include <cstring>

#include "config/append_file.h"
#include "config/file_error_text.h"
#include "config/replace_file.h"

namespace engine {
std::string ArchiveResult::Message() const {
    return ok ? "" : "Результат не записан в " + path + ": " + reason;
}

ResultsArchive::ResultsArchive(std::string data_folder, uint32_t lock_wait_ms)
    : folder_(std::move(data_folder)), lock_wait_ms_(lock_wait_ms) {
    // Runs before any Write, so records left by an earlier run stay at the front of pending_ and
    // go out first.
    LoadRecovery();
}

void ResultsArchive::LoadRecovery() {
    // Records come only from the station's own file, never through a link.
    if (!config::IsOwnRegularFile(RecoveryPath())) {
        return;
    }
    config::TFile file(RecoveryPath(), config::FileAccess::Read, config::FileCreation::OpenExisting,
                       config::FileShare::Read);
    std::string line;
    // A record line is far below the limit; a longer one is not a record.
    while (file.IsOpen() && file.ReadLine(line, 64 * 1024)) {
        // The archive name is the part before the first ';'. A line without ';' yields the whole
        // line as its name and is dropped. Only the two archive names are accepted: "Ok.csv;a;b;"
        // gives path folder_ + "Ok.csv" and text "a;b;".
        const size_t semicolon = line.find(';');
        const std::string name = line.substr(0, semicolon);
        if (semicolon != std::string::npos && (name == "Ok.csv" || name == "Error.csv")) {
            pending_.push_back({folder_ + name, line.substr(semicolon + 1)});
        }
    }
}

bool ResultsArchive::SaveRecovery() {
    const std::string path = RecoveryPath();
    if (pending_.empty()) {
        // With nothing waiting, the file is removed, and recovery_written_ records whether that
        // removal succeeded.
        recovery_written_ = config::RemoveFile(path);
        return recovery_written_;
    }
    config::TReplaceFile file(path);
    bool ok = file.IsOpen();
    for (auto it = pending_.begin(); ok && it != pending_.end(); ++it) {
        // Only the part after the last '/' is stored, because LoadRecovery prefixes folder_ again.
        // With no '/' at all, npos + 1 wraps to 0 and the whole path is stored.
        const size_t slash = it->path.rfind('/');
        ok = file.WriteLine(it->path.substr(slash + 1) + ";" + it->text);
    }
    // Commit is reached only when every line was written, so a failed write never replaces the
    // previous recovery file.
    recovery_written_ = ok && file.Commit();
    return recovery_written_;
}

std::string ResultsArchive::Field(const std::string& text) {
    std::string out;
    out.reserve(text.size() + 1);
    if (!text.empty() && (text[0] == '=' || text[0] == '+' || text[0] == '@')) {
        out += '\'';
    }
    for (char c : text) {
        // The cast to unsigned keeps Windows-1251 letters (0x80 to 0xFF) out of the
        // control-character test; as signed chars they would be negative and compare below 0x20.
        const auto b = static_cast<unsigned char>(c);
        if (c == ';') {
            out += ',';
        } else if (b < 0x20 || b == 0x7F) {
            out += ' ';
        } else {
            out += c;
        }
    }
    return out;
}

std::string ResultsArchive::Record(const base::LocalTime& when, int stand, uint32_t sn,
                                   const TEST_RESULT& result, const std::string& verdict) {
    char head[64];
    // Each number is zero-padded to its width, so hour 9, minute 7 and second 0 give "09.07.00".
    // snprintf cuts the text to the 64-byte buffer.
    std::snprintf(head, sizeof head, "%02d.%02d.%04d;%02d.%02d.%02d;%d;%u;", when.day, when.month,
                  when.year, when.hour, when.minute, when.second, stand, sn);
    std::string line = head;
    // Only text[0] to text[10] go out, matching the eleven test columns of kHeader; text[11] and
    // text[12] are not written.
    for (int k = 0; k < 11; ++k) {
        line += Field(result.text[static_cast<size_t>(k)]) + ";";
    }
    return line + Field(verdict) + ";";
}

bool ResultsArchive::Flush(const std::string& path, ArchiveResult& result) {
    // When no record waits for this file, the file is not opened at all, so an unused archive is
    // never created.
    bool any = false;
    for (const Line& l : pending_) {
        any = any || l.path == path;
    }
    if (!any) {
        return true;
    }
    config::TAppendFile file(path, lock_wait_ms_);
    uint64_t size = 0;
    bool ok = file.IsOpen() && file.Size(size);
    // An empty file gets the header first, written through WriteRecord like any record.
    if (ok && size == 0) {
        ok = file.WriteRecord(kHeader);
    }
    // A record is erased only after its own write succeeded. At the first failure the loop stops,
    // so that record and every later one stay queued in order. Records of the other file are
    // stepped over.
    for (auto it = pending_.begin(); ok && it != pending_.end();) {
        if (it->path != path) {
            ++it;
        } else if ((ok = file.WriteRecord(it->text))) {
            it = pending_.erase(it);
        }
    }
    // On failure the result names the file and the system error. On success the result is left as
    // the caller passed it.
    if (!ok) {
        result.ok = false;
        result.path = path;
        result.error = static_cast<int>(file.LastError());
        result.reason = config::FileErrorText(result.error);
    }
    return ok;
}

ArchiveResult ResultsArchive::FlushBoth(const std::string& first, bool any_failure) {
    const std::string ok_csv = folder_ + "Ok.csv";
    const std::string error_csv = folder_ + "Error.csv";
    const size_t before = pending_.size();
    ArchiveResult outcome;
    Flush(first, outcome);
    // Records of the other file left from earlier failures go out too.
    ArchiveResult other;
    // The other file's failure replaces the outcome only when the first file succeeded and
    // any_failure is set. Write passes false, so an old Error.csv record that still fails does not
    // turn a good Ok.csv write into a failure.
    if (!Flush(first == ok_csv ? error_csv : ok_csv, other) && outcome.ok && any_failure) {
        outcome = other;
    }
    outcome.pending = pending_.size();
    // The recovery file follows every change (and goes when nothing waits).
    if (pending_.size() != before || !recovery_written_) {
        SaveRecovery();
    }
    outcome.recoverable = pending_.empty() || recovery_written_;
    return outcome;
}

ArchiveResult ResultsArchive::FlushPending() {
    // The oldest pending record's file goes first. With nothing pending, both Flush calls return
    // at once.
    return FlushBoth(pending_.empty() ? folder_ + "Ok.csv" : pending_.front().path, true);
}

ArchiveResult ResultsArchive::Write(bool passed, const std::string& verdict, int stand, uint32_t sn,
                                    const TEST_RESULT& result, const base::LocalTime& when) {
    const std::string path = folder_ + (passed ? "Ok.csv" : "Error.csv");
    pending_.push_back({path, Record(when, stand, sn, result, verdict)});
    recovery_written_ = false;  // the new record is not in it yet
    // Only this record's file decides the outcome: an older record of the
    // other file still waiting does not make this write a failure.
    return FlushBoth(path, false);
}

bool ResultsArchive::WriteArchive(const std::string& data_folder, bool passed,
                                  const std::string& verdict, int stand, uint32_t sn,
                                  const TEST_RESULT& result, const base::LocalTime& when) {
    // This object lives only for the call. Its constructor also takes over this folder's recovery
    // file. Whatever is still pending at return survives only in what FlushBoth saved to the
    // recovery file.
    ResultsArchive archive(data_folder);
    return archive.Write(passed, verdict, stand, sn, result, when).ok;
}

}  // namespace engine
