#include "config/fifo_buf.h"

namespace config {

void FifoBuf::SetFilled(size_t n) {
    write_ = n > kCapacity ? kCapacity : n;
    read_ = 0;
}

bool FifoBuf::Get(uint8_t& byte) {
    if (read_ == write_) {
        return false;
    }
    byte = storage_[read_];
    // SetFilled always starts reading at 0, so the read index never has to
    // wrap; wrapping it would make a completely full buffer (write index
    // 16384) hand out every byte a second time.
    ++read_;
    return true;
}

size_t FifoBuf::Count() const {
    return write_ >= read_ ? write_ - read_ : write_ - read_ + kCapacity;
}

}  // namespace config
