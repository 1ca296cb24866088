#pragma once

#include <atomic>
#include <cstdint>
#include <mutex>
#include <string>
#include <thread>

namespace services {

// The installer on Linux: the program's own Debian package, fetched from the
// update server's /update/kalvet/ and saved under this name.
inline constexpr const char* kInstallerName = "kalvet_amd64.deb";

// Downloads the installer on a thread of its own, so the window stays live:
// progress can be read and the transfer cancelled at any moment from any
// thread. The file is written to a temporary file in the target folder and
// renamed into place only when complete; a cancelled or failed download
// leaves no partial installer behind.
class InstallerDownload {
  public:
    enum class Outcome { Running, Done, Failed, Cancelled };

    InstallerDownload() = default;
    ~InstallerDownload();

    InstallerDownload(const InstallerDownload&) = delete;
    InstallerDownload& operator=(const InstallerDownload&) = delete;

    // Starts GET url into folder + file_name (the folder is created).
    void Start(const std::string& url, const std::string& folder, const std::string& file_name);
    void Cancel() { cancel_ = true; }
    // Waits for the end of the transfer.
    void Join();

    Outcome Result() const { return outcome_.load(); }
    uint64_t Expected() const { return expected_.load(); }
    uint64_t Received() const { return received_.load(); }
    // received × 100 / expected, integer; 0 while the size is unknown.
    static int Percent(uint64_t received, uint64_t expected);
    // "NN %"
    std::string PercentText() const {
        return std::to_string(Percent(Received(), Expected())) + " %";
    }
    // The status line of the answer ("HTTP/1.1 404 Not Found").
    std::string StatusLine();
    long Code() const { return code_.load(); }
    const std::string& Path() const { return path_; }

  private:
    void Run(std::string url, std::string folder);
    static int OnProgress(void* self, int64_t total, int64_t now, int64_t, int64_t);

    std::thread thread_;
    std::atomic<bool> cancel_{false};
    std::atomic<Outcome> outcome_{Outcome::Running};
    std::atomic<uint64_t> expected_{0};
    std::atomic<uint64_t> received_{0};
    std::atomic<long> code_{-1};
    std::mutex mutex_;
    std::string status_line_;
    std::string path_;
};

// Opens a file with the desktop's default handler (xdg-open); false when it
// could not be started, with the reason in words.
bool OpenWithDesktop(const std::string& path, std::string& reason);
bool OpenWithDesktop(const std::string& path);

}  // namespace services
