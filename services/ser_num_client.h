#pragma once

#include <string>

namespace services {

// One request to the production serial-number server: POST of the form
// cmd=get&devtype=BUS&testdevice=N&fio=NAME to http://<host>/production/numbers.php
// with Basic authentication; keeps the first line of the answer and the
// HTTP code (-1 without a response).
class SERVER_SER_NUM {
  public:
    explicit SERVER_SER_NUM(std::string host) : host_(std::move(host)) {}

    // The longest answer body taken; a longer one is a failed request.
    static constexpr size_t kMaxBody = 64 * 1024;

    // True when a complete response arrived with a code below 400. A response
    // that was cut short, stalled past the time-out or ran past kMaxBody is a
    // failure whatever its code (answer unchanged, failure says why).
    bool Request(const std::string& fio, int test_device);
    // The operator text for the stored code.
    std::string ErrorText() const;

    std::string answer;  // first line of the body; unchanged when the body is empty
    int code = -1;
    int timeout_ms = 0;   // connect and whole-transfer time-out; 0: 30 s
    std::string failure;  // why no response came or one was not taken; empty otherwise

    // application/x-www-form-urlencoded: UTF-8 percent escapes, "+" for a space.
    static std::string FormEncode(const std::string& text);

  private:
    std::string host_;
};

}  // namespace services
