/*
 * Load reads the whole file into one byte string, converts a UTF-8 file with a byte-order mark to
 * Windows-1251, and Parse splits the bytes into sections and pairs held as UTF-8. Sections live in
 * sections_ in file order, while first_ maps each folded name to the first section of that name;
 * Append, FindSection and EraseSection keep the two in step. Whatever Load could not read is
 * recorded in load_losses_, and the next Save then keeps a .bak copy before TReplaceFile rewrites
 * the file from Serialize. The Write methods set modified_, and the destructor saves while it is
 * set.
 */
#include "config/fast_ini_file.h"

#include <cerrno>
#include <cstring>

#include "base/cp1251.h"
#include "config/file.h"
#include "config/file_error_text.h"
#include "config/line_cut.h"
#include "config/replace_file.h"

namespace config {
namespace {

constexpr std::string_view kNoName = "NONAMED";
constexpr std::string_view kUtf8Bom = "\xEF\xBB\xBF";

std::string_view SectionName(std::string_view name) {
    return name.empty() ? kNoName : name;
}

// keep is the number of characters never trimmed. Keys use 0 and lose all trailing spaces; values
// use 1, so a value made only of spaces keeps one space. Leading spaces of a value stay, so in "a
// = b " the key is "a" and the value " b".
std::string_view TrimTrailingSpaces(std::string_view s, size_t keep) {
    while (s.size() > keep && s.back() == ' ') {
        s.remove_suffix(1);
    }
    return s;
}

}  // namespace

TFastIniFile::TFastIniFile(std::string path, bool no_load) : path_(std::move(path)) {
    if (!no_load) {
        Load();
    }
}

TFastIniFile::~TFastIniFile() {
    if (modified_) {
        Save();
    }
}

void TFastIniFile::Load() {
    TFile file;
    std::vector<std::string> losses;
    if (file.Open(path_, FileAccess::Read, FileCreation::OpenAlways, FileShare::Read,
                  FileAttributes::SequentialScan)) {
        std::string bytes;
        char chunk[16384];
        // A read error keeps what was read so far.
        while (true) {
            // Read reports whether the whole chunk was filled. Transferred bytes are appended
            // either way, so a short last chunk is kept before the loop ends.
            const bool full = file.Read(chunk, sizeof chunk);
            bytes.append(chunk, file.Transferred());
            if (!full) {
                break;
            }
        }
        if (file.LastError() != 0) {
            losses.push_back("ошибка чтения");
        }
        if (bytes.starts_with(kUtf8Bom)) {
            // Saved by an editor as UTF-8: read it as such; Save writes the
            // file's own Windows-1251 again.
            const std::string_view text = std::string_view(bytes).substr(kUtf8Bom.size());
            std::string converted = base::Utf8ToCp1251(text);
            // Converting back shows whether characters were lost. Either way a loss is noted, so
            // the next Save of a BOM file always keeps a .bak first.
            losses.push_back(base::Cp1251ToUtf8(converted) == text
                                 ? "UTF-8 с меткой порядка байтов"
                                 : "UTF-8 с символами вне Windows-1251");
            bytes = std::move(converted);
        }
        const ParseReport report = Parse(bytes);
        if (report.dropped > 0) {
            losses.push_back("пропущено строк: " + std::to_string(report.dropped));
        }
        if (report.limited > 0) {
            losses.push_back("строк длиннее 64 КиБ: " + std::to_string(report.limited));
        }
    } else {
        losses.push_back("файл не открывается");
        // Said at once: the program goes on with default settings.
        notices_.push_back("Файл " + path_ +
                           " не прочитан: " + FileErrorText(static_cast<int>(file.LastError())));
    }
    // Reset after parsing so that freshly loaded content does not count as a change to be saved.
    modified_ = false;
    load_losses_.clear();
    for (const std::string& loss : losses) {
        load_losses_ += (load_losses_.empty() ? "" : ", ") + loss;
    }
}

TFastIniFile::ParseReport TFastIniFile::Parse(std::string_view bytes) {
    ParseReport report;
    TIniSection* current = nullptr;
    size_t pos = 0;
    std::string raw;
    // Gives bytes as 0..255 and kNoMoreBytes at the end, the form CutLine reads.
    const auto next = [&]() -> int {
        return pos < bytes.size() ? static_cast<unsigned char>(bytes[pos++]) : kNoMoreBytes;
    };
    while (true) {
        // cut.any is false only when the bytes are used up. A line over kMaxLine counts once in
        // limited, and its rest comes back as the next line.
        const LineCut cut = CutLine(next, raw, kMaxLine);
        if (!cut.any) {
            break;
        }
        report.limited += cut.limited ? 1 : 0;
        std::string_view line(raw);
        while (!line.empty() && line.front() == ' ') {  // only the space, not the tab
            line.remove_prefix(1);
        }
        if (line.empty()) {
            continue;
        }
        if (line.front() == '[') {
            const size_t close = line.find(']', 1);
            // close > 1 drops "[]". Text after ']' is ignored, so "[Main] x" opens section "Main";
            // spaces inside the brackets stay part of the name.
            if (close != std::string_view::npos && close > 1) {
                current = Append(base::Cp1251ToUtf8(line.substr(1, close - 1)));
            } else {
                ++report.dropped;
            }
            continue;
        }
        const size_t eq = line.find('=');
        // A pair before any header, a line without '=' and one starting with '=' are all dropped.
        // "a=b=c" splits at the first '=', giving key "a" and value "b=c".
        if (current == nullptr || eq == std::string_view::npos || eq == 0) {
            ++report.dropped;
            continue;
        }
        const std::string_view key = TrimTrailingSpaces(line.substr(0, eq), 0);
        const std::string_view value = TrimTrailingSpaces(line.substr(eq + 1), 1);
        current->AddParam(base::Cp1251ToUtf8(key), base::Cp1251ToUtf8(value));
    }
    return report;
}

std::string TFastIniFile::Serialize() const {
    std::string out;
    // Every section is written, even one with no pairs, so an empty section survives a Save.
    for (const auto& section : sections_) {
        out += '[';
        out += base::Utf8ToCp1251(section->Name());
        out += "]\r\n";
        for (size_t i = 0; i < section->ParamCount(); ++i) {
            const TIniParam* p = section->ParamAt(i);
            out += base::Utf8ToCp1251(p->Key());
            out += '=';
            out += base::Utf8ToCp1251(p->Value());
            out += "\r\n";
        }
    }
    return out;
}

bool TFastIniFile::Save() {
    const auto failed = [this](int error, const std::string& what) {
        save_problem_ = "Файл " + path_ + " не сохранён: " + what +
                        (error != 0 ? FileErrorText(error) : std::string("ошибка записи"));
        return false;
    };
    // A link under the file's name is refused as itself (no backup attempt).
    if (IsSymbolicLink(path_)) {
        // ELOOP makes FileErrorText give the link error as the reason.
        return failed(ELOOP, "");
    }
    if (!load_losses_.empty()) {
        // What could not be read would be gone after the rewrite: keep the
        // file as it was beside it, or do not rewrite it at all.
        const std::string backup = path_ + ".bak";
        int error = 0;
        if (!TReplaceFile::KeepCopy(path_, backup, error)) {
            notices_.push_back("Файл " + path_ + " прочитан не полностью (" + load_losses_ +
                               "), копия " + backup + " не создана (" + std::strerror(error) +
                               "): файл не перезаписан");
            return failed(error, "копия " + backup + " не создана, ");
        }
        notices_.push_back("Файл " + path_ + " прочитан не полностью (" + load_losses_ +
                           "): прежний файл сохранён как " + backup);
        // Cleared after the copy is made, so later Saves neither back up again nor overwrite the
        // .bak with the rewritten file.
        load_losses_.clear();
    }
    const std::string bytes = Serialize();
    TReplaceFile file(path_);
    // An empty Serialize skips Write, but Commit still replaces the file, leaving it empty.
    if (!file.IsOpen() || (!bytes.empty() && !file.Write(bytes.data(), bytes.size())) ||
        !file.Commit()) {
        // modified_ stays set on failure, so the destructor tries to save once more.
        return failed(static_cast<int>(file.LastError()), "");
    }
    modified_ = false;
    save_problem_.clear();
    return true;
}

TIniSection* TFastIniFile::SectionAt(size_t index) const {
    return index < sections_.size() ? sections_[index].get() : nullptr;
}

TIniSection* TFastIniFile::FindSection(std::string_view name) const {
    const auto it = first_.find(FoldedName(SectionName(name)));
    return it != first_.end() ? it->second : nullptr;
}

TIniSection* TFastIniFile::Append(std::string name) {
    sections_.push_back(std::make_unique<TIniSection>(std::move(name), &modified_));
    TIniSection* added = sections_.back().get();
    // try_emplace leaves an existing entry alone, so with two sections of one name the index keeps
    // pointing at the earlier one.
    first_.try_emplace(FoldedName(added->Name()), added);  // a duplicate keeps the first
    return added;
}

TIniSection* TFastIniFile::AddSection(std::string_view name) {
    return Append(std::string(SectionName(name)));
}

TIniSection* TFastIniFile::FindOrAddSection(std::string_view name) {
    TIniSection* s = FindSection(name);
    return s != nullptr ? s : AddSection(name);
}

void TFastIniFile::EraseSection(std::string_view name) {
    const std::string folded = FoldedName(SectionName(name));
    const auto found = first_.find(folded);
    if (found == first_.end()) {
        return;
    }
    first_.erase(found);
    bool erased = false;
    // Only the first section of that name is removed. The walk goes on to the next one of the same
    // name, if any, and indexes it. With two [A] sections the first goes and the second becomes
    // the indexed one.
    for (auto it = sections_.begin(); it != sections_.end();) {
        if (!NamesEqual((*it)->Name(), folded)) {
            ++it;
        } else if (!erased) {
            it = sections_.erase(it);
            erased = true;
        } else {
            first_.emplace(folded, it->get());  // the next one of that name is now the first
            break;
        }
    }
    modified_ = true;
}

std::string TFastIniFile::ReadString(std::string_view section, std::string_view key,
                                     std::string_view def) const {
    const TIniSection* s = FindSection(section);
    return s != nullptr ? s->ReadString(key, def) : std::string(def);
}

void TFastIniFile::WriteString(std::string_view section, std::string_view key,
                               std::string_view value) {
    modified_ = true;
    // A missing section is created at the end of the file order before the key is written.
    FindOrAddSection(section)->WriteString(key, value);
}

int32_t TFastIniFile::ReadInteger(std::string_view section, std::string_view key,
                                  int32_t def) const {
    const TIniSection* s = FindSection(section);
    return s != nullptr ? s->ReadInteger(key, def) : def;
}

void TFastIniFile::WriteInteger(std::string_view section, std::string_view key, int32_t value) {
    modified_ = true;
    FindOrAddSection(section)->WriteInteger(key, value);
}

bool TFastIniFile::ReadBool(std::string_view section, std::string_view key, bool def) const {
    const TIniSection* s = FindSection(section);
    return s != nullptr ? s->ReadBool(key, def) : def;
}

void TFastIniFile::WriteBool(std::string_view section, std::string_view key, bool value) {
    modified_ = true;
    FindOrAddSection(section)->WriteBool(key, value);
}

void TFastIniFile::ReadFormPos(std::string_view section, FormGeometry& form) const {
    const TIniSection* s = FindSection(section);
    // Without a "Left" key nothing changes, even when the other keys are present.
    if (s == nullptr || s->FindParam("Left") == nullptr) {
        return;
    }
    form.left = s->ReadInteger("Left", form.left);
    form.top = s->ReadInteger("Top", form.top);
    form.width = s->ReadInteger("Width", form.width);
    form.height = s->ReadInteger("Height", form.height);
}

void TFastIniFile::WriteFormPos(std::string_view section, const FormGeometry& form) {
    modified_ = true;
    TIniSection* s = FindOrAddSection(section);
    s->WriteInteger("Left", form.left);
    s->WriteInteger("Top", form.top);
    s->WriteInteger("Width", form.width);
    s->WriteInteger("Height", form.height);
}

namespace {
std::string ColumnKey(const GridColumns& grid, size_t i) {
    // Keys count from 1: grid "Main", i = 0 gives "Main_col1".
    return grid.name + "_col" + std::to_string(i + 1);
}
}  // namespace

void TFastIniFile::ReadGridColWidths(std::string_view section, GridColumns& grid) const {
    const TIniSection* s = FindSection(section);
    if (s == nullptr) {
        return;
    }
    for (size_t i = 0; i < grid.widths.size(); ++i) {
        // A missing key keeps the width already in grid; a missing section leaves all widths as
        // they were.
        grid.widths[i] = s->ReadInteger(ColumnKey(grid, i), grid.widths[i]);
    }
}

void TFastIniFile::WriteGridColWidths(std::string_view section, const GridColumns& grid) {
    modified_ = true;
    TIniSection* s = FindOrAddSection(section);
    for (size_t i = 0; i < grid.widths.size(); ++i) {
        s->WriteInteger(ColumnKey(grid, i), grid.widths[i]);
    }
}

}  // namespace config
