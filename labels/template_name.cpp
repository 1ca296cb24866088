/*
 * Validates a label template name typed by the operator; the name becomes data folder + name +
 * ".fr3" and is stored in Windows-1251. CheckTemplateName walks the name one UTF-8 sequence at a
 * time, using SequenceLength to find each sequence and CodePoint to decode it. It refuses slashes,
 * control characters and any character that does not survive a UTF-8 to Windows-1251 round trip,
 * then checks for ".." and the total byte length. IsDataFolderTemplatePath splits a full path back
 * into folder, name and extension and applies the same rule to the name.
 */
#include "labels/template_name.h"

#include "base/cp1251.h"

namespace labels {

namespace {

constexpr std::string_view kExtension = ".fr3";
constexpr size_t kMaxFileNameBytes = 255;  // one name on the usual file systems

// Length of the UTF-8 sequence starting at text[i], 0 when it is invalid.
size_t SequenceLength(std::string_view text, size_t i) {
    // The lead byte decides the length: below 0x80 one byte, 110xxxxx two, 1110xxxx three,
    // 11110xxx four. A stray continuation byte, or a sequence running past the end, gives 0.
    // Example: "Ж" is D0 96, and 0xD0 >> 5 is 6, so the length is 2.
    const auto lead = static_cast<unsigned char>(text[i]);
    size_t n = lead < 0x80           ? 1
               : (lead >> 5) == 0x6  ? 2
               : (lead >> 4) == 0xE  ? 3
               : (lead >> 3) == 0x1E ? 4
                                     : 0;
    if (n == 0 || i + n > text.size()) {
        return 0;
    }
    // Every byte after the lead must have the form 10xxxxxx.
    for (size_t k = 1; k < n; ++k) {
        if ((static_cast<unsigned char>(text[i + k]) & 0xC0) != 0x80) {
            return 0;
        }
    }
    return n;
}

// The code point of a valid sequence.
unsigned CodePoint(std::string_view seq) {
    // Keeps only the payload bits of each byte; it is called only on sequences SequenceLength
    // accepted. Example: D0 96 gives (0x10 << 6) | 0x16 = 0x416.
    const auto b = [&seq](size_t k) { return static_cast<unsigned char>(seq[k]); };
    switch (seq.size()) {
        case 1:
            return b(0);
        case 2:
            return (b(0) & 0x1Fu) << 6 | (b(1) & 0x3Fu);
        case 3:
            return (b(0) & 0x0Fu) << 12 | (b(1) & 0x3Fu) << 6 | (b(2) & 0x3Fu);
        default:
            return (b(0) & 0x07u) << 18 | (b(1) & 0x3Fu) << 12 | (b(2) & 0x3Fu) << 6 |
                   (b(3) & 0x3Fu);
    }
}

}  // namespace

TemplateNameFault CheckTemplateName(std::string_view name, std::string* bad) {
    if (name.empty()) {
        return TemplateNameFault::Empty;
    }
    for (size_t i = 0; i < name.size();) {
        const size_t n = SequenceLength(name, i);
        // Invalid UTF-8 is reported as Control, with "?" standing for the offending bytes in bad.
        if (n == 0) {
            if (bad != nullptr) {
                *bad = "?";
            }
            return TemplateNameFault::Control;
        }
        const std::string_view seq = name.substr(i, n);
        const unsigned cp = CodePoint(seq);
        // A slash is refused at once, without filling bad.
        if (cp == '/') {
            return TemplateNameFault::Slash;
        }
        // C0, DEL and C1: the code page's one undefined byte (0x98) maps to
        // U+0098, so a C1 character would otherwise pass the round trip.
        if (cp < 0x20 || (cp >= 0x7F && cp < 0xA0)) {
            if (bad != nullptr) {
                *bad = seq;
            }
            return TemplateNameFault::Control;
        }
        // A character is accepted only when converting it to Windows-1251 and back yields the same
        // bytes. Otherwise that character goes into bad.
        if (base::Cp1251ToUtf8(base::Utf8ToCp1251(seq)) != seq) {
            if (bad != nullptr) {
                *bad = seq;
            }
            return TemplateNameFault::NotCp1251;
        }
        i += n;
    }
    // This runs after the per-character loop, so character faults take precedence. ".." anywhere
    // refuses the name, even inside "a..b", while a single "." is allowed.
    if (name.find("..") != std::string_view::npos) {
        return TemplateNameFault::DotDot;
    }
    // The limit counts bytes including the extension: a 251-byte name gives 255 and passes, while
    // 252 gives TooLong. Each Cyrillic letter takes two of those bytes.
    if (name.size() + kExtension.size() > kMaxFileNameBytes) {
        return TemplateNameFault::TooLong;
    }
    return TemplateNameFault::None;
}

// Only NotCp1251 uses bad.
std::string TemplateNameFaultText(TemplateNameFault fault, std::string_view bad) {
    switch (fault) {
        case TemplateNameFault::None:
            return {};
        case TemplateNameFault::Empty:
            return "Название этикетки не может быть пустым.";
        case TemplateNameFault::Slash:
            return "Название этикетки не может содержать «/».";
        case TemplateNameFault::DotDot:
            return "Название этикетки не может содержать «..».";
        case TemplateNameFault::Control:
            return "Название этикетки не может содержать управляющие символы.";
        case TemplateNameFault::NotCp1251:
            return "Символ «" + std::string(bad) +
                   "» нельзя использовать в названии этикетки: его нет в кодировке "
                   "Windows-1251, в которой хранится список этикеток (Reports.ini).";
        case TemplateNameFault::TooLong:
            return "Название этикетки слишком длинное.";
    }
    return {};
}

// Example: folder "/data/" and path "/data/a.fr3" yield the name "a". "/data/.fr3" fails the
// length test because its name would be empty. "/data/x/y.fr3" yields "x/y", which is refused as
// Slash, so only files directly in the folder pass. The folder must match byte for byte, trailing
// slash included.
bool IsDataFolderTemplatePath(const std::string& path, const std::string& folder) {
    if (folder.empty() || path.size() <= folder.size() + kExtension.size() ||
        path.compare(0, folder.size(), folder) != 0 ||
        path.compare(path.size() - kExtension.size(), kExtension.size(), kExtension) != 0) {
        return false;
    }
    const std::string_view name = std::string_view(path).substr(
        folder.size(), path.size() - folder.size() - kExtension.size());
    return CheckTemplateName(name) == TemplateNameFault::None;
}

}  // namespace labels
