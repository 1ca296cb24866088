#pragma once

#include <string>

#include "engine/serial_number_request.h"
#include "services/ser_num_client.h"

namespace services {

// The test worker's view of the serial-number server: one SERVER_SER_NUM
// per attempt.
class ServerSerialNumberRequest : public engine::SerialNumberRequest {
  public:
    explicit ServerSerialNumberRequest(std::string host) : record_(std::move(host)) {}

    bool Request(const std::string& fio, int stand, uint32_t timeout_ms) override {
        record_.timeout_ms = static_cast<int>(timeout_ms);
        return record_.Request(fio, stand);
    }
    std::string AnswerLine() const override { return record_.answer; }
    std::string ErrorText() const override { return record_.ErrorText(); }

  private:
    SERVER_SER_NUM record_;
};

// A factory for the worker's serial_numbers field.
inline engine::SerialNumberFactory SerialNumbersFrom(const std::string& host) {
    return [host] { return std::make_unique<ServerSerialNumberRequest>(host); };
}

}  // namespace services
