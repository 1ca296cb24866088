// The codec and the number conversions on arbitrary input: every CP1251 byte
// string survives the trip through UTF-8, and UTF-8 input of any shape comes
// out as one byte per character or "?".
#include <cstdint>
#include <cstdlib>
#include <string>
#include <string_view>

#include "base/cp1251.h"
#include "base/text_helpers.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const std::string_view bytes(reinterpret_cast<const char*>(data), size);
    if (base::Utf8ToCp1251(base::Cp1251ToUtf8(bytes)) != bytes) {
        std::abort();
    }
    const std::string cp = base::Utf8ToCp1251(bytes);
    if (cp.size() > bytes.size()) {
        std::abort();
    }
    (void)base::TextToInt(bytes);
    (void)base::TextToFloat(bytes);
    (void)base::HexToInt(bytes);
    std::string copy(bytes);
    base::PointToComma(copy);
    if (copy.size() != bytes.size()) {
        std::abort();
    }
    return 0;
}
