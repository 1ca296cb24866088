#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <string>

namespace engine {

// One request to the production serial-number server, as the test worker
// needs it: blocks until the server answered or the time-out ran out.
class SerialNumberRequest {
  public:
    virtual ~SerialNumberRequest() = default;

    // True when the server answered with a status below 400.
    virtual bool Request(const std::string& fio, int stand, uint32_t timeout_ms) = 0;
    // The first line of the answer text.
    virtual std::string AnswerLine() const = 0;
    // The last failure in words for the operator.
    virtual std::string ErrorText() const = 0;
};

// Makes a fresh request record for each attempt.
using SerialNumberFactory = std::function<std::unique_ptr<SerialNumberRequest>()>;

}  // namespace engine
