#pragma once

#include <array>
#include <cstddef>
#include <cstdint>

namespace config {

// A fixed 16 KiB receive buffer: filled directly from a socket read, then read
// byte by byte.
class FifoBuf {
  public:
    static constexpr size_t kCapacity = 16384;

    void Reset() { write_ = read_ = 0; }
    size_t Capacity() const { return kCapacity; }
    uint8_t* Storage() { return storage_.data(); }

    // After n bytes were placed at the start of Storage: they are the content.
    void SetFilled(size_t n);
    // Takes the next byte; false when empty.
    bool Get(uint8_t& byte);
    size_t Count() const;

  private:
    std::array<uint8_t, kCapacity> storage_{};
    size_t write_ = 0;
    size_t read_ = 0;
};

}  // namespace config
