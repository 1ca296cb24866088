// Feeds arbitrary bytes to the INI parser and checks that what Save would
// write reads back to the same content: parse(save(parse(x))) == parse(x).
#include <cstdint>
#include <cstdlib>
#include <string_view>

#include "config/fast_ini_file.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const std::string_view bytes(reinterpret_cast<const char*>(data), size);
    config::TFastIniFile first("", true);
    first.Parse(bytes);
    const std::string saved = first.Serialize();

    config::TFastIniFile second("", true);
    second.Parse(saved);
    if (second.Serialize() != saved || second.SectionCount() != first.SectionCount()) {
        std::abort();
    }
    // Every stored pair is found again by its own names (the first match wins).
    for (size_t i = 0; i < first.SectionCount(); ++i) {
        const config::TIniSection* s = first.SectionAt(i);
        if (first.FindSection(s->Name()) == nullptr) {
            std::abort();
        }
        for (size_t k = 0; k < s->ParamCount(); ++k) {
            const config::TIniParam* p = s->ParamAt(k);
            if (p->Key().empty() || s->FindParam(p->Key()) == nullptr) {
                std::abort();
            }
            (void)first.ReadInteger(s->Name(), p->Key(), 0);
            (void)first.ReadBool(s->Name(), p->Key(), false);
        }
    }
    return 0;
}
