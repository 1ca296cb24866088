#include "sim/bench_http_server.h"

#include <httplib.h>

#include <algorithm>
#include <chrono>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <iterator>

namespace sim {
namespace {

// Basic base64 of "marlek:Kd4wQe8uHs1r", the server's one account.
constexpr const char* kAuthorization = "Basic bWFybGVrOktkNHdRZTh1SHMxcg==";

constexpr const char* kDefaultHistory =
    "1.0.5.2 (12.03.2021)\r\n"
    "+ Новое окно\r\n"
    "1.0.4.0 (01.02.2021)\r\n"
    "- Исправлена ошибка\r\n"
    "1.0.3.0 (10.01.2021)\r\n"
    "* Первый выпуск\r\n";

std::string Base64(const std::string& in) {
    static constexpr char kTable[] =
        "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/";
    std::string out;
    size_t k = 0;
    for (; k + 2 < in.size(); k += 3) {
        const uint32_t v = (uint32_t(uint8_t(in[k])) << 16) | (uint32_t(uint8_t(in[k + 1])) << 8) |
                           uint8_t(in[k + 2]);
        out += kTable[v >> 18];
        out += kTable[(v >> 12) & 63];
        out += kTable[(v >> 6) & 63];
        out += kTable[v & 63];
    }
    if (k + 1 == in.size()) {
        const uint32_t v = uint32_t(uint8_t(in[k])) << 16;
        out += kTable[v >> 18];
        out += kTable[(v >> 12) & 63];
        out += "==";
    } else if (k + 2 == in.size()) {
        const uint32_t v = (uint32_t(uint8_t(in[k])) << 16) | (uint32_t(uint8_t(in[k + 1])) << 8);
        out += kTable[v >> 18];
        out += kTable[(v >> 12) & 63];
        out += kTable[(v >> 6) & 63];
        out += '=';
    }
    return out;
}

}  // namespace

BenchHttpServer::BenchHttpServer()
    : authorization_(kAuthorization), history_(kDefaultHistory), installer_(100000, 'K') {}

void BenchHttpServer::SetAccount(const std::string& user, const std::string& password) {
    std::lock_guard lock(mutex_);
    authorization_ = "Basic " + Base64(user + ":" + password);
}

BenchHttpServer::~BenchHttpServer() {
    Stop();
}

std::string BenchHttpServer::LastForm() {
    std::lock_guard lock(mutex_);
    return last_form_;
}

std::string BenchHttpServer::LastAuthorization() {
    std::lock_guard lock(mutex_);
    return last_auth_;
}

void BenchHttpServer::SetHistory(const std::string& text) {
    std::lock_guard lock(mutex_);
    history_ = text;
}

void BenchHttpServer::SetInstallerSize(size_t bytes) {
    std::lock_guard lock(mutex_);
    installer_.assign(bytes, 'K');
    for (size_t k = 0; k < bytes; k += 4096) {
        installer_[k] = static_cast<char>(k / 4096);
    }
}

bool BenchHttpServer::LoadInstaller(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    if (!in.is_open()) {
        return false;
    }
    std::string bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    if (in.bad() || bytes.empty()) {
        return false;
    }
    std::lock_guard lock(mutex_);
    installer_ = std::move(bytes);
    return true;
}

void BenchHttpServer::Install() {
    auto numbers = [this](const httplib::Request& req, httplib::Response& res) {
        ++requests_;
        {
            std::lock_guard lock(mutex_);
            last_form_ = req.body;
            last_auth_ = req.get_header_value("Authorization");
        }
        if (slow_ms_ > 0) {
            std::this_thread::sleep_for(std::chrono::milliseconds(slow_ms_.load()));
        }
        std::string expected;
        {
            std::lock_guard lock(mutex_);
            expected = authorization_;
        }
        if (req.get_header_value("Authorization") != expected) {
            res.status = 401;
            res.set_header("WWW-Authenticate", "Basic realm=\"numbers\"");
            return;
        }
        if (error_ != 0) {
            res.status = error_;
            res.set_content("error\n", "text/plain");
            return;
        }
        if (req.body.find("cmd=get") == std::string::npos) {
            res.status = 400;
            return;
        }
        const uint64_t number = empty_body_ ? 0 : next_.fetch_add(1);
        if (number > UINT32_MAX) {
            res.status = 503;  // no numbers left
            return;
        }
        res.status = 200;
        if (!empty_body_) {
            char line[40];
            std::snprintf(line, sizeof line, "%08llu\r\nok\r\n",
                          static_cast<unsigned long long>(number));
            res.set_content(line, "text/plain");
        }
    };
    server_->Post("/production/numbers.php",
                  [this, numbers](const httplib::Request& req, httplib::Response& res) {
                      if (redirect_) {
                          res.set_redirect("/production/numbers2.php", 307);
                          return;
                      }
                      numbers(req, res);
                  });
    server_->Post("/production/numbers2.php", numbers);
    server_->Get("/production/numbers.php",
                 [](const httplib::Request&, httplib::Response& res) { res.status = 405; });
    server_->Get("/update/kalvet/release_r.txt",
                 [this](const httplib::Request&, httplib::Response& res) {
                     if (update_error_ != 0) {
                         res.status = update_error_;
                         return;
                     }
                     std::lock_guard lock(mutex_);
                     res.set_content(history_, "text/plain");
                 });
    server_->Get(std::string("/update/kalvet/") + kInstallerName, [this](const httplib::Request&,
                                                                         httplib::Response& res) {
        if (update_error_ != 0) {
            res.status = update_error_;
            return;
        }
        std::lock_guard lock(mutex_);
        if (!throttle_) {
            res.set_content(installer_, "application/octet-stream");
            return;
        }
        const std::string data = installer_;
        res.set_content_provider(data.size(), "application/octet-stream",
                                 [data](size_t offset, size_t length, httplib::DataSink& sink) {
                                     std::this_thread::sleep_for(std::chrono::milliseconds(2));
                                     const size_t n = std::min<size_t>(length, 65536);
                                     return sink.write(data.data() + offset, n);
                                 });
    });
}

bool BenchHttpServer::Start(uint16_t port) {
    Stop();
    server_ = std::make_unique<httplib::Server>();
    Install();
    if (port == 0) {
        const int bound = server_->bind_to_any_port("127.0.0.1");
        if (bound <= 0) {
            return false;
        }
        port_ = static_cast<uint16_t>(bound);
    } else {
        if (!server_->bind_to_port("127.0.0.1", port)) {
            return false;
        }
        port_ = port;
    }
    thread_ = std::thread([this] { server_->listen_after_bind(); });
    for (int k = 0; k < 2000 && !server_->is_running(); ++k) {
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
    return server_->is_running();
}

void BenchHttpServer::Stop() {
    if (server_) {
        server_->stop();
    }
    if (thread_.joinable()) {
        thread_.join();
    }
    server_.reset();
}

std::string BenchHttpServer::Command(const std::string& verb, const std::string& arg) {
    const int n = std::atoi(arg.c_str());
    if (verb == "sernum-error") {
        SetError(n);
    } else if (verb == "sernum-slow") {
        SetSlow(n);
    } else if (verb == "sernum-redirect") {
        SetRedirect(arg != "off");
    } else if (verb == "sernum-next") {
        // Digits only, within 32 bits: a wrapped number would hand out
        // another device's serial number.
        const bool digits =
            !arg.empty() && arg.size() <= 10 &&
            std::all_of(arg.begin(), arg.end(), [](char c) { return c >= '0' && c <= '9'; });
        if (!digits || std::strtoull(arg.c_str(), nullptr, 10) > UINT32_MAX) {
            return "error sernum-next needs a number 0..4294967295: " + arg;
        }
        SetNext(static_cast<uint32_t>(std::strtoull(arg.c_str(), nullptr, 10)));
    } else if (verb == "update-error") {
        SetUpdateError(n);
    } else {
        return "";
    }
    return "ok " + verb + (arg.empty() ? "" : " " + arg);
}

}  // namespace sim
