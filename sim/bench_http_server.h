#pragma once

#include <atomic>
#include <cstdint>
#include <memory>
#include <mutex>
#include <string>
#include <thread>

namespace httplib {
class Server;
}

namespace sim {

// The bench's production servers on a loopback port: the serial-number
// server (POST /production/numbers.php, Basic authentication, a counter,
// switches for each error code, a slow answer and a redirect) and the update
// server (GET /update/kalvet/release_r.txt and the installer).
class BenchHttpServer {
  public:
    static constexpr const char* kInstallerName = "kalvet_amd64.deb";

    BenchHttpServer();
    ~BenchHttpServer();

    BenchHttpServer(const BenchHttpServer&) = delete;
    BenchHttpServer& operator=(const BenchHttpServer&) = delete;

    // Listens on 127.0.0.1 (port 0: any free port); false when it cannot.
    bool Start(uint16_t port = 0);
    void Stop();
    uint16_t Port() const { return port_; }
    std::string Host() const { return "127.0.0.1:" + std::to_string(port_); }

    // Serial-number server switches.
    void SetNext(uint32_t next) { next_ = next; }
    void SetError(int code) { error_ = code; }        // 0: none
    void SetSlow(int ms) { slow_ms_ = ms; }           // delay before answering
    void SetRedirect(bool on) { redirect_ = on; }     // 307 to a second path
    void SetEmptyBody(bool on) { empty_body_ = on; }  // 200 without a body
    // The account the server accepts (the program's own by default).
    void SetAccount(const std::string& user, const std::string& password);
    int Requests() const { return requests_.load(); }
    // The form fields and the Authorization header of the last request.
    std::string LastForm();
    std::string LastAuthorization();

    // Update server content.
    void SetHistory(const std::string& text);
    void SetInstallerSize(size_t bytes);
    // Serves a real installer (the package scripts/package built) instead of
    // filler bytes; false when the file cannot be read (nothing changes).
    bool LoadInstaller(const std::string& path);
    void SetUpdateError(int code) { update_error_ = code; }
    // Sends the installer in 64 KiB pieces 2 ms apart (a slow line).
    void SetThrottle(bool on) { throttle_ = on; }

    // A command line of the bench console; "" when it is not one of ours.
    // A console command; "" for an unknown verb, "error ..." for a bad argument.
    std::string Command(const std::string& verb, const std::string& arg);

  private:
    void Install();

    std::unique_ptr<httplib::Server> server_;
    std::thread thread_;
    uint16_t port_ = 0;
    // 64 bits: past the last 32-bit number the server has none left
    // instead of starting again at 0.
    std::atomic<uint64_t> next_{1};
    std::atomic<int> error_{0};
    std::atomic<int> slow_ms_{0};
    std::atomic<bool> redirect_{false};
    std::atomic<bool> empty_body_{false};
    std::atomic<int> requests_{0};
    std::atomic<int> update_error_{0};
    std::atomic<bool> throttle_{false};
    std::string authorization_;
    std::mutex mutex_;
    std::string last_form_;
    std::string last_auth_;
    std::string history_;
    std::string installer_;
};

}  // namespace sim
