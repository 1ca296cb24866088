/*
 * Checks TFastIniFile, a settings store that parses an INI file into ordered sections of keys,
 * answers reads from that copy and writes it back through Save or, when modified, its destructor.
 * Most tests write exact bytes with WriteBytes, build a store on them, and compare Serialize
 * output, the file after Save, and the LoadLosses, TakeNotices and SaveProblem texts. Lookups fold
 * ASCII case only and find the first of duplicate sections or keys, while writes keep file order
 * and the stored spelling. The tests also cover the backup taken before the first rewrite of an
 * incompletely read file, form and grid geometry, screen clamping, and a save cut off through
 * TReplaceFile's before-rename hook.
 */
#include <gtest/gtest.h>
#include <sys/wait.h>
#include <unistd.h>

#include <filesystem>
#include <string>

#include "config/fast_ini_file.h"
#include "config/replace_file.h"
#include "temp_dir.h"

namespace config {
namespace {

using testing_support::ReadBytes;
using testing_support::TempDir;
using testing_support::WriteBytes;

// Each row pairs the bytes on disk with the exact bytes a save must produce, so any change in how
// lines are parsed or written shows up as a byte difference in both Serialize and the file.
TEST(FastIniFileTest, ParseAndSaveAreByteExact) {
    struct Case {
        const char* name;
        std::string file;
        std::string saved;
    };
    // Rows trace single rules: "key = 3 " becomes "key= 3" because trailing spaces of key and
    // value go while the value's leading space stays; a value of spaces only keeps one space; CR
    // is dropped anywhere while a bare LF ends a line; a section name repeated in other case is
    // kept as a second section, not merged.
    const Case cases[] = {
        {"duplicate sections are both kept, in order",
         "[SETUP]\r\nA=1\r\n[Other]\r\nB=2\r\n[setup]\r\nA=3\r\n",
         "[SETUP]\r\nA=1\r\n[Other]\r\nB=2\r\n[setup]\r\nA=3\r\n"},
        {"space on each side of the equals sign", "[S]\r\nkey = 3 \r\n", "[S]\r\nkey= 3\r\n"},
        {"empty value", "[S]\r\nk=\r\n", "[S]\r\nk=\r\n"},
        {"two equals signs split at the first", "[S]\r\na=b=c\r\n", "[S]\r\na=b=c\r\n"},
        {"key line before any section and comments are dropped",
         "x=1\r\n; comment\r\n[S]\r\n# note\r\n// more\r\nk=v\r\nplain text\r\n", "[S]\r\nk=v\r\n"},
        {"one space between the brackets is a name", "[ ]\r\nk=v\r\n", "[ ]\r\nk=v\r\n"},
        {"empty brackets are ignored, the current section goes on", "[S]\r\na=1\r\n[]\r\nb=2\r\n",
         "[S]\r\na=1\r\nb=2\r\n"},
        {"header without closing bracket is ignored", "[S]\r\n[T\r\nb=2\r\n", "[S]\r\nb=2\r\n"},
        {"text after the bracket is ignored", "[S] ; comment\r\nk=v\r\n", "[S]\r\nk=v\r\n"},
        {"value of spaces only keeps one space", "[S]\r\nk=    \r\n", "[S]\r\nk= \r\n"},
        {"leading spaces skipped, a tab is kept", "   [S]\r\n  a=1\r\n\tb=2\r\n",
         "[S]\r\na=1\r\n\tb=2\r\n"},
        {"empty key is ignored", "[S]\r\n=v\r\n   =w\r\nk=v\r\n", "[S]\r\nk=v\r\n"},
        {"CR anywhere is dropped, LF alone ends a line", "[S]\nk=a\rb\nj=c\r\r\n",
         "[S]\r\nk=ab\r\nj=c\r\n"},
        {"trailing spaces of key and value go, leading spaces of the value stay",
         "[S]\r\nkey   =  v  \r\n", "[S]\r\nkey=  v\r\n"},
        {"blank lines vanish", "\r\n\r\n[S]\r\n\r\n   \r\nk=v\r\n", "[S]\r\nk=v\r\n"},
        {"no LF at the end of the file", "[S]\r\nk=v", "[S]\r\nk=v\r\n"},
        {"empty file", "", ""},
        {"Windows-1251 text is kept byte for byte",
         "[\xD2\xE5\xF1\xF2]\r\nFIO=\xC8\xE2\xE0\xED\xEE\xE2 \xA8\r\n",
         "[\xD2\xE5\xF1\xF2]\r\nFIO=\xC8\xE2\xE0\xED\xEE\xE2 \xA8\r\n"},
    };
    TempDir dir;
    for (const Case& c : cases) {
        const std::string path = dir.File("t.ini");
        WriteBytes(path, c.file);
        // Loading never sets Modified, yet the explicit Save below still rewrites the file in its
        // normalised form; only the destructor skips an unmodified store, as the erase test shows.
        TFastIniFile ini(path);
        EXPECT_FALSE(ini.Modified()) << c.name;
        EXPECT_EQ(ini.Serialize(), c.saved) << c.name;
        ASSERT_TRUE(ini.Save()) << c.name;
        EXPECT_EQ(ReadBytes(path), c.saved) << c.name;
    }
}

TEST(FastIniFileTest, LinesUpTo64KiBReadWhole) {
    TempDir dir;
    const std::string path = dir.File("long.ini");
    // 1500 characters read whole; past 64 KiB the rest is the next line.
    const std::string value(1498, 'v');
    // The "h=" line alone fills kMaxLine bytes and carries no line break, so the "x=1" that
    // follows it on disk is read as the next line rather than lost.
    const std::string huge = "h=" + std::string(TFastIniFile::kMaxLine - 2, 'w');
    WriteBytes(path, "[S]\r\nk=" + value + "\r\n" + huge + "x=1\r\n");
    TFastIniFile ini(path);
    EXPECT_EQ(ini.ReadString("S", "k", "-"), value);
    EXPECT_EQ(ini.ReadString("S", "h", "-").size(), TFastIniFile::kMaxLine - 2);
    EXPECT_EQ(ini.ReadString("S", "x", "-"), "1");
    // Three keys, k, h and x, show that the tail past the limit became a key of its own, while
    // LoadLosses still counts that one over-long line.
    EXPECT_EQ(ini.FindSection("S")->ParamCount(), 3u);
    EXPECT_EQ(ini.LoadLosses(), "строк длиннее 64 КиБ: 1");
}

// A file the store cannot read completely is kept as <file>.bak before the
// first rewrite, and the caller gets a message for the debug list.
TEST(FastIniFileTest, IncompletelyReadFileIsKeptBeforeTheRewrite) {
    // The file opens with the UTF-8 byte-order mark EF BB BF; it is reused after the loop to check
    // that its text is converted on the way in and on the way out.
    const std::string utf8 = "\xEF\xBB\xBF[SETUP]\r\nFIO=Иванов\r\nComPort=3\r\n";
    struct Case {
        const char* name;
        std::string file;
        std::string losses;
    };
    // Each row gives a file and the exact LoadLosses text; an empty text means the file was read
    // completely, and then neither a backup nor a notice may appear. A comment line and a stray
    // text line count as two skipped lines.
    const Case cases[] = {
        {"clean Windows-1251", "[SETUP]\r\nFIO=\xC8\r\nComPort=3\r\n", ""},
        {"UTF-8 with byte-order mark", utf8, "UTF-8 с меткой порядка байтов"},
        {"UTF-8 outside the code page", "\xEF\xBB\xBF[SETUP]\r\nFIO=\xE4\xB8\xAD\r\nComPort=3\r\n",
         "UTF-8 с символами вне Windows-1251"},
        {"comment and stray line", "; note\r\n[SETUP]\r\nComPort=3\r\njunk\r\n",
         "пропущено строк: 2"},
    };
    for (const Case& c : cases) {
        // A fresh folder per row keeps one row's Kalvet.ini.bak from being seen by the next.
        TempDir dir;
        const std::string path = dir.File("Kalvet.ini");
        WriteBytes(path, c.file);
        TFastIniFile ini(path);
        // Reading works the same whether or not the load lost anything.
        EXPECT_EQ(ini.ReadInteger("SETUP", "ComPort", 1), 3) << c.name;
        EXPECT_EQ(ini.LoadLosses(), c.losses) << c.name;
        // The write makes the store modified, and the Save that follows is its first rewrite, the
        // point at which the backup of the unaltered file is taken.
        ini.WriteString("SETUP", "Login", "x");
        ASSERT_TRUE(ini.Save()) << c.name;
        const std::vector<std::string> notices = ini.TakeNotices();
        if (c.losses.empty()) {
            EXPECT_FALSE(std::filesystem::exists(path + ".bak")) << c.name;
            EXPECT_TRUE(notices.empty()) << c.name;
            continue;
        }
        // The .bak holds the original bytes, byte-order mark and dropped lines included.
        EXPECT_EQ(ReadBytes(path + ".bak"), c.file) << c.name;
        ASSERT_EQ(notices.size(), 1u) << c.name;
        EXPECT_EQ(notices[0], "Файл " + path + " прочитан не полностью (" + c.losses +
                                  "): прежний файл сохранён как " + path + ".bak");
        // rfind with position 0 is a prefix test: the rewritten file must start directly with the
        // section header.
        EXPECT_EQ(ReadBytes(path).rfind("[SETUP]\r\n", 0), 0u) << "no byte-order mark written";
        // Once rewritten, the file reads completely: no second backup.
        WriteBytes(path + ".bak", "older");
        ini.WriteString("SETUP", "Login", "y");
        ASSERT_TRUE(ini.Save());
        EXPECT_EQ(ReadBytes(path + ".bak"), "older") << c.name;
    }
    // The UTF-8 file's text arrives as written.
    TempDir dir;
    WriteBytes(dir.File("u.ini"), utf8);
    TFastIniFile ini(dir.File("u.ini"));
    // The UTF-8 text in the file comes back unchanged in the program's own UTF-8 strings.
    EXPECT_EQ(ini.ReadString("SETUP", "FIO", ""), "Иванов");
    ASSERT_TRUE(ini.Save());
    // Saving drops the byte-order mark and writes the value back in Windows-1251 bytes.
    EXPECT_EQ(ReadBytes(dir.File("u.ini")),
              "[SETUP]\r\nFIO=\xC8\xE2\xE0\xED\xEE\xE2\r\nComPort=3\r\n");
}

// A non-empty folder at the backup's name cannot be replaced by a file, so the backup fails; Save
// must then refuse the whole rewrite, keep the original bytes, report one notice and a
// SaveProblem, and leave Modified set so the change is still pending.
TEST(FastIniFileTest, NoRewriteWhenTheBackupCannotBeKept) {
    TempDir dir;
    const std::string path = dir.File("Kalvet.ini");
    const std::string original = "\xEF\xBB\xBF[SETUP]\r\nComPort=3\r\n";
    WriteBytes(path, original);
    std::filesystem::create_directories(path + ".bak/inside");  // cannot be replaced
    TFastIniFile ini(path);
    ini.WriteString("SETUP", "ComPort", "4");
    EXPECT_FALSE(ini.Save());
    EXPECT_EQ(ReadBytes(path), original);
    const std::vector<std::string> notices = ini.TakeNotices();
    ASSERT_EQ(notices.size(), 1u);
    EXPECT_NE(notices[0].find("файл не перезаписан"), std::string::npos) << notices[0];
    EXPECT_EQ(ini.SaveProblem(), "Файл " + path + " не сохранён: копия " + path +
                                     ".bak не создана, на месте файла папка");
    EXPECT_TRUE(ini.Modified());
}

TEST(FastIniFileTest, Reads) {
    TempDir dir;
    const std::string path = dir.File("r.ini");
    // The file holds SETUP twice; ComPort=9 and only2 sit in the second copy, which lookups never
    // reach, so ComPort reads 3 and only2 reads its default.
    WriteBytes(path,
               "[SETUP]\r\nComPort=3\r\nspaced = 3 \r\nempty=\r\nneg=-12\r\nbig=4294967297\r\n"
               "word=yes\r\nb2=2\r\nbm=-1\r\nb0=0\r\n[SETUP]\r\nComPort=9\r\nonly2=x\r\n");
    TFastIniFile ini(path);
    struct IntCase {
        const char* key;
        int32_t def;
        int32_t value;
    };
    // Traces: " 3" parses to 3 despite its leading space; an empty value gives 0, not the default,
    // because the key exists; 4294967297 is 2^32 + 1, and the expected 1 is its low 32 bits; only
    // a missing key returns the default.
    const IntCase ints[] = {
        {"ComPort", 0, 3}, {"comport", 0, 3}, {"COMPORT", 0, 3}, {"spaced", 0, 3},
        {"empty", 77, 0},  {"neg", 0, -12},   {"big", 0, 1},     {"missing", 77, 77},
        {"only2", 5, 5},  // the second SETUP section is never searched
    };
    for (const IntCase& c : ints) {
        EXPECT_EQ(ini.ReadInteger("SETUP", c.key, c.def), c.value) << c.key;
    }
    struct BoolCase {
        const char* key;
        bool def;
        bool value;
    };
    // Any nonzero number reads true, 2 and -1 alike, and 0 reads false; a non-numeric "yes" and an
    // empty value read false whatever the default, which only a missing key returns.
    const BoolCase bools[] = {
        {"b2", false, true},       {"bm", false, true},    {"b0", true, false},
        {"word", true, false},     {"empty", true, false}, {"missing", true, true},
        {"missing", false, false},
    };
    for (const BoolCase& c : bools) {
        EXPECT_EQ(ini.ReadBool("SETUP", c.key, c.def), c.value) << c.key;
    }
    // Unlike ReadInteger, ReadString hands back the stored value with its leading space.
    EXPECT_EQ(ini.ReadString("SETUP", "spaced", "d"), " 3");
    EXPECT_EQ(ini.ReadString("SETUP", "empty", "d"), "");
    EXPECT_EQ(ini.ReadString("SETUP", "missing", "d"), "d");
    EXPECT_EQ(ini.ReadString("NOSECTION", "ComPort", "d"), "d");
    EXPECT_EQ(ini.ReadInteger("setup", "COMport", 0), 3);
    EXPECT_FALSE(ini.Modified()) << "reads never mark the store modified";
    // SectionAt counts from zero: with two sections, index 1 is the second SETUP and index 2 is
    // past the end.
    EXPECT_EQ(ini.SectionAt(2), nullptr);
    EXPECT_EQ(ini.SectionAt(1)->Name(), "SETUP");
}

// Writes to an existing key change its value in place under the stored spelling; new keys go to
// the end of their section and new sections to the end of the file; bools are stored as 1 and 0.
TEST(FastIniFileTest, WritesKeepOrderAndSpelling) {
    TempDir dir;
    const std::string path = dir.File("w.ini");
    WriteBytes(path, "[SETUP]\r\nComPort=3\r\nDebug=0\r\n");
    {
        TFastIniFile ini(path);
        ini.WriteInteger("setup", "comport", 4);  // the stored spelling stays
        EXPECT_TRUE(ini.Modified());
        ini.WriteBool("SETUP", "Debug", true);
        ini.WriteBool("SETUP", "AutoPrint", false);
        ini.WriteInteger("Skin", "Neg", -5);
        ini.WriteString("", "k", "v");  // no section name: NONAMED
        ini.WriteString("Skin", "SkinName", "Ubuntu (internal)");
        // The destructor saves the modified store.
    }
    // SETUP keeps its keys in place and gains AutoPrint, then Skin and NONAMED follow in the order
    // of their first write.
    EXPECT_EQ(ReadBytes(path),
              "[SETUP]\r\nComPort=4\r\nDebug=1\r\nAutoPrint=0\r\n[Skin]\r\nNeg=-5\r\n"
              "SkinName=Ubuntu (internal)\r\n[NONAMED]\r\nk=v\r\n");
}

// A value holding CR LF is written and read back; each of the two characters returns as a space,
// so the text after them stays part of FIO and no Password key appears.
TEST(FastIniFileTest, ALineBreakInAValueCannotAddKeys) {
    TempDir dir;
    const std::string path = dir.File("inj.ini");
    {
        TFastIniFile ini(path);
        ini.WriteString("SETUP", "FIO", "Иванов\r\nPassword=");
    }
    TFastIniFile ini(path);
    EXPECT_EQ(ini.ReadString("SETUP", "FIO", ""), "Иванов  Password=");
    EXPECT_EQ(ini.ReadString("SETUP", "Password", "none"), "none");
}

// Erasing an absent section changes nothing and leaves Modified false; erasing by name removes
// only the first case-folded match, after which the later [a] answers lookups for A.
TEST(FastIniFileTest, ModifiedFlagAndEraseSection) {
    TempDir dir;
    const std::string path = dir.File("e.ini");
    const std::string content = "[A]\r\nk=1\r\n[B]\r\nk=2\r\n[a]\r\nk=3\r\n";
    WriteBytes(path, content);
    {
        TFastIniFile ini(path);
        ini.EraseSection("missing");
        EXPECT_FALSE(ini.Modified());
        EXPECT_TRUE(ini.SectionExists("b"));
        ini.EraseSection("a");  // the first match only
        EXPECT_TRUE(ini.Modified());
        EXPECT_EQ(ini.ReadString("A", "k", ""), "3");
        EXPECT_EQ(ini.Serialize(), "[B]\r\nk=2\r\n[a]\r\nk=3\r\n");
        ini.WriteString("B", "k", "2");  // same value: still a write
        EXPECT_TRUE(ini.Save());
        // A successful Save clears Modified.
        EXPECT_FALSE(ini.Modified());
    }
    // A store that was never written leaves the file alone, even when the
    // file held lines that a save would drop.
    WriteBytes(path, "; comment\r\n" + content);
    {
        TFastIniFile ini(path);
        EXPECT_EQ(ini.ReadString("B", "k", ""), "2");
    }
    EXPECT_EQ(ReadBytes(path), "; comment\r\n" + content);
}

// The section and key indexes answer as the file order does: the first of
// duplicates, ASCII case folded, other bytes exact; an erase hands the name
// to the next section of that name.
TEST(FastIniFileTest, IndexedLookupsFollowTheFileOrder) {
    TempDir dir;
    // The true argument skips loading the file, as the no-load test shows, so the store holds only
    // what Parse gives it from the string below.
    TFastIniFile ini(dir.File("i.ini"), true);
    // The text holds [Rep] with FN and fn, a second [REP], two sections whose names differ only in
    // non-ASCII bytes, and [x] with a line of empty key before K.
    ini.Parse(
        "[Rep]\r\nFN=a\r\nfn=b\r\n[REP]\r\nFN=c\r\n[\xD0\xE5\xEF]\r\nk=ru\r\n"
        "[\xF0\xE5\xEF]\r\nk=lower ru\r\n[x]\r\n=e\r\nK=1\r\n");
    struct Case {
        const char* section;
        const char* key;
        const char* value;
    };
    // Any ASCII case of rep finds the first section and its first key. The two non-ASCII names are
    // told apart by their exact bytes, and the all-capitals spelling matches neither. The empty
    // key is never found.
    const Case cases[] = {
        {"rep", "FN", "a"}, {"REP", "fn", "a"},       {"rEp", "Fn", "a"},
        {"Реп", "k", "ru"}, {"реп", "k", "lower ru"}, {"РЕП", "k", "-"},
        {"x", "", "-"},     {"x", "k", "1"},          {"none", "k", "-"},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(ini.ReadString(c.section, c.key, "-"), c.value) << c.section << "/" << c.key;
    }
    // Each erase removes the first section that still answers the name: the first erase hands rep
    // to [REP], and the second leaves none.
    ini.EraseSection("rep");
    EXPECT_EQ(ini.ReadString("Rep", "FN", "-"), "c");
    ini.EraseSection("rep");
    EXPECT_EQ(ini.ReadString("Rep", "FN", "-"), "-");
    ini.WriteString("REP", "FN", "new");  // appended after the others
    ini.WriteString("x", "k", "2");       // the first K, spelling kept
    // The erased sections are gone, and REP, written after both erases, comes last.
    EXPECT_EQ(ini.Serialize(),
              "[\xD0\xE5\xEF]\r\nk=ru\r\n[\xF0\xE5\xEF]\r\nk=lower ru\r\n[x]\r\nK=2\r\n"
              "[REP]\r\nFN=new\r\n");

    // Many sections and keys: every one found, file order and bytes kept.
    std::string big;
    // There are 20000 sections and one section of 20000 keys; the step of 997 samples 21 indices,
    // from 0 to 19940, across the whole range.
    for (int n = 0; n < 20000; ++n) {
        big += "[REP" + std::to_string(n) + "]\r\nFN=f" + std::to_string(n) + "\r\n";
    }
    big += "[Many]\r\n";
    for (int n = 0; n < 20000; ++n) {
        big += "k" + std::to_string(n) + "=" + std::to_string(n) + "\r\n";
    }
    TFastIniFile many(dir.File("many.ini"), true);
    many.Parse(big);
    for (int n = 0; n < 20000; n += 997) {
        EXPECT_EQ(many.ReadString("rep" + std::to_string(n), "fn", ""), "f" + std::to_string(n));
        EXPECT_EQ(many.ReadInteger("MANY", "K" + std::to_string(n), -1), n);
    }
    // Serialize must reproduce the input exactly, so indexing does not reorder sections or keys.
    EXPECT_EQ(many.Serialize(), big);
}

// With the no-load flag the store starts empty although [Old] is on disk, and its destructor
// replaces the file with only what was written.
TEST(FastIniFileTest, NoLoadStoreReplacesTheFileWhole) {
    TempDir dir;
    const std::string path = dir.File("Reports.ini");
    WriteBytes(path, "[Old]\r\nx=1\r\n");
    {
        TFastIniFile ini(path, true);
        EXPECT_EQ(ini.SectionCount(), 0u);
        // AddSection returns the new section, which takes writes of its own.
        ini.AddSection("Report1")->WriteString("File", "label.fr3");
        ini.WriteBool("Report1", "Checked", true);
    }
    EXPECT_EQ(ReadBytes(path), "[Report1]\r\nFile=label.fr3\r\nChecked=1\r\n");
}

// A missing file loads as an empty store, and reads return their defaults; afterwards the file
// exists with no bytes although nothing was written.
TEST(FastIniFileTest, MissingFileIsCreatedEmpty) {
    TempDir dir;
    const std::string path = dir.File("Kalvet.ini");
    {
        TFastIniFile ini(path);
        EXPECT_EQ(ini.SectionCount(), 0u);
        EXPECT_EQ(ini.ReadInteger("SETUP", "TimeOut", 200), 200);
    }
    EXPECT_TRUE(std::filesystem::exists(path));
    EXPECT_EQ(ReadBytes(path), "");
}

// Values are UTF-8 in the program and Windows-1251 on disk; the test reads, writes and reads again
// to check both directions, including a section name and a key outside ASCII.
TEST(FastIniFileTest, CyrillicRoundTrip) {
    TempDir dir;
    const std::string path = dir.File("ru.ini");
    // "ФИО наладчика" style values in Windows-1251 on disk.
    WriteBytes(path,
               "[SETUP]\r\nFIO=\xCF\xE5\xF2\xF0\xEE\xE2 \xCF.\xCF.\r\n[\xCE\xF2\xF7\xB8\xF2]\r\n"
               "\xCA\xEB\xFE\xF7=\xC7\xED\xE0\xF7\xE5\xED\xE8\xE5 \xB9"
               "1\r\n");
    {
        TFastIniFile ini(path);
        EXPECT_EQ(ini.ReadString("SETUP", "FIO", ""), "Петров П.П.");
        EXPECT_EQ(ini.ReadString("Отчёт", "Ключ", ""), "Значение №1");
        ini.WriteString("SETUP", "VerPo", "версия «2.0»");
        ini.WriteString("Отчёт", "Ключ", "Ёж");
    }
    EXPECT_EQ(
        ReadBytes(path),
        "[SETUP]\r\nFIO=\xCF\xE5\xF2\xF0\xEE\xE2 \xCF.\xCF.\r\nVerPo=\xE2\xE5\xF0\xF1\xE8\xFF "
        "\xAB"
        "2.0\xBB\r\n[\xCE\xF2\xF7\xB8\xF2]\r\n\xCA\xEB\xFE\xF7=\xA8\xE6\r\n");
    TFastIniFile again(path);
    EXPECT_EQ(again.ReadString("SETUP", "VerPo", ""), "версия «2.0»");
    EXPECT_EQ(again.ReadString("ОТЧЁТ", "Ключ", "нет"), "нет")
        << "only ASCII letters fold; Cyrillic case differs";
}

// ReadFormPos changes the geometry only when the section has Left, so FormSetup's Top is ignored;
// with Left present, each missing key keeps the current field.
TEST(FastIniFileTest, FormPositionsAndGridColumns) {
    TempDir dir;
    const std::string path = dir.File("pos.ini");
    WriteBytes(path,
               "[FormSetup]\r\nTop=10\r\nWidth=20\r\nHeight=30\r\n"
               "[FormTuQor]\r\nLeft=5\r\nTop=6\r\n"
               "[StringGrid]\r\nStringGrid1_col1=40\r\nStringGrid1_col3=abc\r\n");
    TFastIniFile ini(path);
    FormGeometry setup{"FormSetup", 1, 2, 3, 4};
    ini.ReadFormPos(setup);
    EXPECT_EQ(setup.left, 1) << "without Left nothing changes";
    EXPECT_EQ(setup.top, 2);
    FormGeometry main{"FormTuQor", 1, 2, 800, 600};
    ini.ReadFormPos(main);
    EXPECT_EQ(main.left, 5);
    EXPECT_EQ(main.top, 6);
    EXPECT_EQ(main.width, 800) << "missing keys keep the current value";
    EXPECT_EQ(main.height, 600);

    // Keys are named <grid>_col<n> with n counting from 1: col1=40 sets index 0, col3=abc sets
    // index 2 to 0, and the other widths stay.
    GridColumns grid{"StringGrid1", {10, 20, 30, 40}};
    ini.ReadGridColWidths("StringGrid", grid);
    EXPECT_EQ(grid.widths, (std::vector<int32_t>{40, 20, 0, 40}));
    GridColumns none{"StringGrid1", {1, 2}};
    // A missing section leaves every width as it was.
    ini.ReadGridColWidths("Missing", none);
    EXPECT_EQ(none.widths, (std::vector<int32_t>{1, 2}));

    // WriteFormPos adds a section named after the form with Left, Top, Width and Height;
    // WriteGridColWidths rewrites existing column keys in place and appends the missing col2 and
    // col4 after them.
    ini.WriteFormPos(FormGeometry{"FormBarcode", -1, 2, 300, 200});
    ini.WriteGridColWidths("StringGrid", GridColumns{"StringGrid1", {50, 60, 70, 80}});
    EXPECT_EQ(ini.Serialize(),
              "[FormSetup]\r\nTop=10\r\nWidth=20\r\nHeight=30\r\n"
              "[FormTuQor]\r\nLeft=5\r\nTop=6\r\n"
              "[StringGrid]\r\nStringGrid1_col1=50\r\nStringGrid1_col3=70\r\n"
              "StringGrid1_col2=60\r\nStringGrid1_col4=80\r\n"
              "[FormBarcode]\r\nLeft=-1\r\nTop=2\r\nWidth=300\r\nHeight=200\r\n");
    ini.Save();
}

TEST(FastIniFileTest, KeepFormOnScreenChecksTheTopLeftCorner) {
    // DesktopRect joins the monitors' rectangles, given as left, top, right, bottom: the second
    // monitor widens the union to left -1280 and bottom 1124.
    const ScreenRect desktop = DesktopRect({{0, 0, 1920, 1080}, {-1280, 100, 0, 1124}});
    EXPECT_EQ(desktop.left, -1280);
    EXPECT_EQ(desktop.bottom, 1124);
    struct Case {
        int32_t left, top, want_left, want_top;
    };
    // KeepFormOnScreen checks each coordinate of the top-left corner on its own and sets it to 0
    // when it lies outside the union, with the right and bottom edges excluded: 1920 equals the
    // right edge and becomes 0, 1124 equals the bottom and becomes 0, while 1919,1123 stay.
    const Case cases[] = {
        {100, 100, 100, 100}, {-1280, 0, -1280, 0}, {1920, 50, 0, 50},
        {50, 1124, 50, 0},    {-1281, -1, 0, 0},    {1919, 1123, 1919, 1123},
    };
    for (const Case& c : cases) {
        FormGeometry f{"F", c.left, c.top, 100, 100};
        KeepFormOnScreen(f, desktop);
        EXPECT_EQ(f.left, c.want_left) << c.left << "," << c.top;
        EXPECT_EQ(f.top, c.want_top) << c.left << "," << c.top;
    }
}

TEST(FastIniFileTest, SaveInterruptedBeforeTheRenameLeavesTheOldFile) {
    TempDir dir;
    const std::string path = dir.File("Kalvet.ini");
    const std::string old_content = "[SETUP]\r\nComPort=3\r\n";
    WriteBytes(path, old_content);

    // A child process saves and dies right after the temporary file is
    // complete, the way a power cut or a kill would stop it.
    const pid_t pid = fork();
    ASSERT_GE(pid, 0);
    if (pid == 0) {
        // _exit ends the child without running destructors, so neither the replace object nor the
        // store can clean up or finish the save.
        TReplaceFile::SetBeforeRenameHook([] { _exit(42); });
        TFastIniFile ini(path);
        ini.WriteInteger("SETUP", "ComPort", 7);
        ini.Save();
        _exit(0);  // not reached
    }
    int status = 0;
    ASSERT_EQ(waitpid(pid, &status, 0), pid);
    ASSERT_TRUE(WIFEXITED(status));
    // Exit code 42 shows the hook ran, so the save got as far as a complete temporary file.
    ASSERT_EQ(WEXITSTATUS(status), 42) << "the save did not reach the rename";

    // The name still holds the old bytes, and a new store reads the old ComPort.
    EXPECT_EQ(ReadBytes(path), old_content);
    TFastIniFile ini(path);
    EXPECT_EQ(ini.ReadInteger("SETUP", "ComPort", 1), 3);
    // The finished temporary file lies beside it, complete; it is never read.
    int temps = 0;
    for (const auto& e : std::filesystem::directory_iterator(dir.Path())) {
        // Temporary files start with the target's name and .tmp; exactly one must exist, holding
        // the new content.
        if (e.path().filename().string().rfind("Kalvet.ini.tmp", 0) == 0) {
            ++temps;
            EXPECT_EQ(ReadBytes(e.path().string()), "[SETUP]\r\nComPort=7\r\n");
        }
    }
    EXPECT_EQ(temps, 1);
}

// The folder is removed after the store is built, so Save fails with the folder-not-found text
// while the value stays in memory and Modified stays set; once the folder is back, the same store
// saves and SaveProblem is cleared.
TEST(FastIniFileTest, FailedSaveKeepsMemoryAndModifiedFlag) {
    TempDir dir;
    const std::string folder = dir.File("gone");
    std::filesystem::create_directory(folder);
    TFastIniFile ini(folder + "/x.ini");
    ini.WriteString("S", "k", "v");
    std::filesystem::remove_all(folder);
    EXPECT_FALSE(ini.Save());
    EXPECT_EQ(ini.SaveProblem(), "Файл " + folder + "/x.ini не сохранён: папка не найдена");
    EXPECT_TRUE(ini.Modified());
    EXPECT_EQ(ini.ReadString("S", "k", ""), "v");
    std::filesystem::create_directory(folder);
    EXPECT_TRUE(ini.Save());
    EXPECT_EQ(ini.SaveProblem(), "");
    EXPECT_EQ(ReadBytes(folder + "/x.ini"), "[S]\r\nk=v\r\n");
}

}  // namespace
}  // namespace config
