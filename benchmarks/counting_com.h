#pragma once

#include <atomic>
#include <cstdint>

#include "link/com.h"

namespace benchmarks {

// A real serial port that counts every byte that crossed the line.
class CountingCom : public tulink::COM {
  public:
    bool Write(const uint8_t* data, size_t count) override {
        const bool ok = COM::Write(data, count);
        bytes += BytesWritten();
        return ok;
    }
    bool Read(uint8_t* buffer, size_t count) override {
        const bool ok = COM::Read(buffer, count);
        bytes += BytesRead();
        return ok;
    }
    std::atomic<uint64_t> bytes{0};
};

}  // namespace benchmarks
