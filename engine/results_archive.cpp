#include "engine/results_archive.h"

#include <errno.h>

#include <cstdio>
#include <cstring>

#include "config/append_file.h"

namespace engine {
namespace {

std::string ReasonText(int error) {
    switch (error) {
        case ENOSPC:
        case EDQUOT:
            return "нет места на диске";
        case EACCES:
        case EPERM:
            return "нет доступа";
        case EROFS:
            return "диск только для чтения";
        case EWOULDBLOCK:
            return "файл занят другой программой";
        case ENOENT:
        case ENOTDIR:
            return "папка не найдена";
        default:
            return std::strerror(error);
    }
}

}  // namespace

std::string ArchiveResult::Message() const {
    return ok ? "" : "Результат не записан в " + path + ": " + reason;
}

ResultsArchive::ResultsArchive(std::string data_folder, uint32_t lock_wait_ms)
    : folder_(std::move(data_folder)), lock_wait_ms_(lock_wait_ms) {}

std::string ResultsArchive::Field(const std::string& text) {
    std::string out;
    out.reserve(text.size() + 1);
    if (!text.empty() && (text[0] == '=' || text[0] == '+' || text[0] == '@')) {
        out += '\'';
    }
    for (char c : text) {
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
    std::snprintf(head, sizeof head, "%02d.%02d.%04d;%02d.%02d.%02d;%d;%u;", when.day, when.month,
                  when.year, when.hour, when.minute, when.second, stand, sn);
    std::string line = head;
    for (int k = 0; k < 11; ++k) {
        line += Field(result.text[static_cast<size_t>(k)]) + ";";
    }
    return line + Field(verdict) + ";";
}

bool ResultsArchive::Flush(const std::string& path, ArchiveResult& result) {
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
    if (ok && size == 0) {
        ok = file.WriteRecord(kHeader);
    }
    for (auto it = pending_.begin(); ok && it != pending_.end();) {
        if (it->path != path) {
            ++it;
        } else if ((ok = file.WriteRecord(it->text))) {
            it = pending_.erase(it);
        }
    }
    if (!ok) {
        result.ok = false;
        result.path = path;
        result.error = static_cast<int>(file.LastError());
        result.reason = ReasonText(result.error);
    }
    return ok;
}

ArchiveResult ResultsArchive::Write(bool passed, const std::string& verdict, int stand, uint32_t sn,
                                    const TEST_RESULT& result, const base::LocalTime& when) {
    const std::string path = folder_ + (passed ? "Ok.csv" : "Error.csv");
    pending_.push_back({path, Record(when, stand, sn, result, verdict)});
    ArchiveResult outcome;
    Flush(path, outcome);
    // Records of the other file left from earlier failures go out too; only
    // this record's file decides the outcome.
    ArchiveResult other;
    Flush(folder_ + (passed ? "Error.csv" : "Ok.csv"), other);
    outcome.pending = pending_.size();
    return outcome;
}

bool ResultsArchive::WriteArchive(const std::string& data_folder, bool passed,
                                  const std::string& verdict, int stand, uint32_t sn,
                                  const TEST_RESULT& result, const base::LocalTime& when) {
    ResultsArchive archive(data_folder);
    return archive.Write(passed, verdict, stand, sn, result, when).ok;
}

}  // namespace engine
