/*
 * Scripts a serial-number server for tests: Factory hands out requests bound to this object, and
 * each Request records the fio, stand and timeout it was given, counts the call and answers with
 * the next scripted Answer.
 */
#pragma once

#include <algorithm>
#include <memory>
#include <string>
#include <vector>

#include "engine/serial_number_request.h"

namespace testing_support {

// A serial-number server with scripted answers.
class FakeServer {
  public:
    struct Answer {
        bool ok;
        std::string line;
        std::string error;
    };

    // The last answer repeats.
    std::vector<Answer> answers = {{true, "12345", ""}};
    int calls = 0;
    std::string fio;
    int stand = -1;
    uint32_t timeout = 0;

    engine::SerialNumberFactory Factory() {
        // The lambda captures this, so the FakeServer must outlive every request the factory
        // makes.
        return [this] { return std::make_unique<ScriptedRequest>(*this); };
    }

  private:
    class ScriptedRequest : public engine::SerialNumberRequest {
      public:
        explicit ScriptedRequest(FakeServer& s) : s_(s) {}
        bool Request(const std::string& fio, int stand, uint32_t timeout_ms) override {
            s_.fio = fio;
            s_.stand = stand;
            s_.timeout = timeout_ms;
            // The index is clamped to the last entry: with answers {A, B}, calls 0, 1 and 2 pick
            // A, B and B.
            const Answer& a = s_.answers[std::min<size_t>(s_.calls, s_.answers.size() - 1)];
            ++s_.calls;
            line_ = a.line;
            error_ = a.error;
            return a.ok;
        }
        std::string AnswerLine() const override { return line_; }
        std::string ErrorText() const override { return error_; }

      private:
        FakeServer& s_;
        std::string line_;
        std::string error_;
    };
};

}  // namespace testing_support
