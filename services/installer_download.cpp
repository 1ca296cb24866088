/*
 * Downloads an installer on a worker thread with libcurl and opens files with xdg-open. Start
 * resets the shared state and launches Run, which streams the body through a Sink into a
 * replace-file that is committed only after a complete, successful transfer. OnProgress, called by
 * libcurl during the transfer, updates the expected and received counts and turns Cancel into an
 * abort. The counters, code and outcome are atomics readable from any thread, while the status
 * line, being a string, is guarded by the mutex. The destructor cancels and joins, so the thread
 * ends before the object does.
 */
#include "services/installer_download.h"

#include <curl/curl.h>
#include <spawn.h>
#include <sys/wait.h>

#include <cerrno>
#include <cstring>

#include <memory>

#include "config/data_folder.h"
#include "config/replace_file.h"
#include "services/curl_global.h"
#include "services/http_get.h"

extern char** environ;

namespace services {
namespace {

// Carries the target file and the running byte count into the write callback; ok turns false when
// a write to the file fails, so Run can treat it apart from the network result.
struct Sink {
    config::TReplaceFile* file;
    uint64_t bytes = 0;
    bool ok = true;
};

size_t Write(char* data, size_t size, size_t n, void* user) {
    auto* sink = static_cast<Sink*>(user);
    const size_t len = size * n;
    if (len > 0 && !sink->file->Write(data, len)) {
        sink->ok = false;
        return 0;  // aborts the transfer
    }
    sink->bytes += len;
    return len;
}

}  // namespace

InstallerDownload::~InstallerDownload() {
    Cancel();
    Join();
}

// Example: 512 of 2048 bytes gives 25; an unknown size of 0 gives 0 instead of a division by zero.
int InstallerDownload::Percent(uint64_t received, uint64_t expected) {
    return expected == 0 ? 0 : static_cast<int>(received * 100 / expected);
}

std::string InstallerDownload::StatusLine() {
    std::lock_guard lock(mutex_);
    return status_line_;
}

void InstallerDownload::Start(const std::string& url, const std::string& folder,
                              const std::string& file_name) {
    // An earlier transfer has to finish before the shared fields are reset; otherwise its thread
    // would still be writing into them.
    Join();
    cancel_ = false;
    outcome_ = Outcome::Running;
    expected_ = 0;
    received_ = 0;
    code_ = -1;
    path_ = folder + file_name;
    // path_ is set before the thread starts because Run opens it; url and folder are copied into
    // the thread.
    thread_ = std::thread([this, url, folder] { Run(url, folder); });
}

void InstallerDownload::Join() {
    if (thread_.joinable()) {
        thread_.join();
    }
}

int InstallerDownload::OnProgress(void* self, int64_t total, int64_t now, int64_t, int64_t) {
    auto* d = static_cast<InstallerDownload*>(self);
    // libcurl passes 0 as the total while the size is unknown, so the last known size is kept.
    if (total > 0) {
        d->expected_ = static_cast<uint64_t>(total);
    }
    d->received_ = static_cast<uint64_t>(now);
    return d->cancel_.load() ? 1 : 0;  // non-zero aborts the transfer
}

void InstallerDownload::Run(std::string url, std::string folder) {
    // Trailing slashes are cut before the folders are made, so "/tmp/dl/" is created as "/tmp/dl".
    if (!config::MakeFolders(folder.substr(0, folder.find_last_not_of('/') + 1))) {
        outcome_ = Outcome::Failed;
        return;
    }
    config::TReplaceFile file(path_);
    CurlHandle curl = NewCurl();
    if (!file.IsOpen() || !curl) {
        outcome_ = Outcome::Failed;
        return;
    }
    Sink sink{&file};
    std::string status;
    CURL* c = curl.get();
    curl_easy_setopt(c, CURLOPT_URL, url.c_str());
    ApplyTransferOptions(c, 30000L, 0L);           // a large file may take its time
    curl_easy_setopt(c, CURLOPT_FAILONERROR, 1L);  // an error page is no installer
    curl_easy_setopt(c, CURLOPT_WRITEFUNCTION, Write);
    curl_easy_setopt(c, CURLOPT_WRITEDATA, &sink);
    curl_easy_setopt(c, CURLOPT_HEADERFUNCTION, KeepStatusLine);
    curl_easy_setopt(c, CURLOPT_HEADERDATA, &status);
    curl_easy_setopt(c, CURLOPT_NOPROGRESS, 0L);
    curl_easy_setopt(c, CURLOPT_XFERINFOFUNCTION, OnProgress);
    curl_easy_setopt(c, CURLOPT_XFERINFODATA, this);
    const CURLcode rc = curl_easy_perform(c);
    long code = 0;
    curl_easy_getinfo(c, CURLINFO_RESPONSE_CODE, &code);
    code_ = code > 0 ? code : -1;
    {
        std::lock_guard lock(mutex_);
        status_line_ = status;
    }
    // Cancellation is checked before the error tests because an aborted transfer also ends with a
    // libcurl error; it is reported as Cancelled, not Failed.
    if (cancel_.load()) {
        outcome_ = Outcome::Cancelled;  // the temporary file goes with `file`
        return;
    }
    // Any of these leaves the file uncommitted: a libcurl error, a failed disk write, an HTTP
    // error code, an empty body or a failed rename.
    if (rc != CURLE_OK || !sink.ok || code >= 400 || sink.bytes == 0 || !file.Commit()) {
        outcome_ = Outcome::Failed;
        return;
    }
    received_ = sink.bytes;
    outcome_ = Outcome::Done;
}

// Starts xdg-open on the path through the PATH search and waits for it; a spawn failure, a wait
// failure, a signal or a non-zero exit each leave an operator message in reason, which is cleared
// on success.
bool OpenWithDesktop(const std::string& path, std::string& reason) {
    pid_t pid = 0;
    std::string prog = "xdg-open";
    char* argv[] = {prog.data(), const_cast<char*>(path.c_str()), nullptr};
    if (const int rc = posix_spawnp(&pid, "xdg-open", nullptr, nullptr, argv, environ); rc != 0) {
        reason = rc == ENOENT ? "программа xdg-open не найдена"
                              : "не удалось запустить xdg-open: " + std::string(std::strerror(rc));
        return false;
    }
    int status = 0;
    if (waitpid(pid, &status, 0) != pid) {
        reason = "xdg-open: " + std::string(std::strerror(errno));
        return false;
    }
    if (WIFSIGNALED(status)) {
        reason = "xdg-open прерван сигналом " + std::to_string(WTERMSIG(status));
        return false;
    }
    // xdg-open's documented exit codes.
    switch (WEXITSTATUS(status)) {
        case 0:
            reason.clear();
            return true;
        case 2:
            reason = "файл не найден";
            break;
        case 3:
            reason = "нет программы, открывающей такие файлы";
            break;
        case 4:
            reason = "программа установки не запустилась";
            break;
        default:
            reason = "xdg-open завершился с кодом " + std::to_string(WEXITSTATUS(status));
            break;
    }
    return false;
}

// For callers that need only success or failure.
bool OpenWithDesktop(const std::string& path) {
    std::string reason;
    return OpenWithDesktop(path, reason);
}

}  // namespace services
