#include "labels/label_report_list.h"

#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include "temp_dir.h"

namespace {

using labels::LABEL_REPORT_LIST;
using testing_support::ReadBytes;
using testing_support::TempDir;
using testing_support::WriteBytes;

TEST(LabelReportList, LookupSetDeleteAndRemove) {
    LABEL_REPORT_LIST list;
    list.Set("/d/a.fr3", "P1");
    list.Set("/d/b.fr3", "");
    list.Set("/d/a.fr3", "P2");  // found, printer replaced, not appended
    ASSERT_EQ(list.Count(), 2);
    EXPECT_EQ(list.At(0)->Printer, "P2");
    EXPECT_EQ(list.At(2), nullptr);
    EXPECT_EQ(list.At(-1), nullptr);
    EXPECT_EQ(list.IndexOf("/d/b.fr3"), 1);
    EXPECT_EQ(list.IndexOf("/d/B.fr3"), -1);  // case-sensitive
    list.Delete(5);
    list.Remove("/d/none.fr3");
    EXPECT_EQ(list.Count(), 2);
    list.Remove("/d/a.fr3");
    ASSERT_EQ(list.Count(), 1);
    EXPECT_EQ(list.At(0)->FileName, "/d/b.fr3");
}

TEST(LabelReportList, FileHoldsExactlyTheListInOrder) {
    TempDir dir;
    const std::string ini = dir.File("Reports.ini");
    LABEL_REPORT_LIST list;
    for (const char* name : {"a", "b", "c"}) {
        WriteBytes(dir.File(std::string(name) + ".fr3"), "x");
        list.Set(dir.File(std::string(name) + ".fr3"), std::string("P") + name);
    }
    ASSERT_TRUE(list.SaveToFile(ini));
    EXPECT_EQ(ReadBytes(ini), "[REP0]\r\nFN=" + dir.File("a.fr3") +
                                  "\r\nPRN=Pa\r\n[REP1]\r\nFN=" + dir.File("b.fr3") +
                                  "\r\nPRN=Pb\r\n[REP2]\r\nFN=" + dir.File("c.fr3") +
                                  "\r\nPRN=Pc\r\n");
    LABEL_REPORT_LIST back;
    back.LoadFromFile(ini);
    ASSERT_EQ(back.Count(), 3);
    EXPECT_EQ(back.At(2)->Printer, "Pc");

    // A list that shrank to one entry leaves only REP0 in the file.
    back.Delete(2);
    back.Delete(1);
    ASSERT_TRUE(back.SaveToFile(ini));
    EXPECT_EQ(ReadBytes(ini), "[REP0]\r\nFN=" + dir.File("a.fr3") + "\r\nPRN=Pa\r\n");
    // An empty list: a file without sections.
    back.Clear();
    ASSERT_TRUE(back.SaveToFile(ini));
    EXPECT_EQ(ReadBytes(ini), "");
}

TEST(LabelReportList, LoadStopsAtTheFirstGapAndSkipsMissingTemplates) {
    TempDir dir;
    for (const char* name : {"a", "b", "c"}) {
        WriteBytes(dir.File(std::string(name) + ".fr3"), "x");
    }
    const std::string ini = dir.File("Reports.ini");
    // REP1 names a template that is gone: skipped, but REP2 is still read;
    // REP3 names a.fr3 again: one entry, in its first place, with the last
    // printer; REP5 comes after the gap at REP4 and is not.
    WriteBytes(ini, "[REP0]\r\nFN=" + dir.File("a.fr3") + "\r\nPRN=Px\r\n[REP1]\r\nFN=" +
                        dir.File("gone.fr3") + "\r\n[REP2]\r\nFN=" + dir.File("b.fr3") +
                        "\r\n[REP3]\r\nFN=" + dir.File("a.fr3") + "\r\nPRN=P0\r\n" +
                        "[REP5]\r\nFN=" + dir.File("c.fr3") + "\r\n");
    const std::string before = ReadBytes(ini);
    LABEL_REPORT_LIST list;
    list.Set("/stale.fr3", "");
    list.LoadFromFile(ini);
    ASSERT_EQ(list.Count(), 2);
    EXPECT_EQ(list.At(0)->FileName, dir.File("a.fr3"));
    EXPECT_EQ(list.At(0)->Printer, "P0");
    EXPECT_EQ(list.At(1)->FileName, dir.File("b.fr3"));
    EXPECT_EQ(list.At(1)->Printer, "");
    EXPECT_EQ(ReadBytes(ini), before);  // loading never writes
    // The remaining entries are renumbered on the next save.
    ASSERT_TRUE(list.SaveToFile(ini));
    LABEL_REPORT_LIST again;
    again.LoadFromFile(ini);
    EXPECT_EQ(again.Count(), 2);
    EXPECT_NE(ReadBytes(ini).find("[REP1]\r\nFN=" + dir.File("b.fr3")), std::string::npos);
}

// Copies: absent reads as 1 and a file without them is written back byte for
// byte; other values are kept, and a value that is no number in 1..99 reads
// as 1 with a notice.
TEST(LabelReportList, CopiesAreReadKeptAndBounded) {
    struct Case {
        const char* copies_line;  // "" for no key
        int copies;
        bool notice;
    };
    const Case cases[] = {
        {"", 1, false},
        {"Copies=2\r\n", 2, false},
        {"Copies=99\r\n", 99, false},
        {"copies=7\r\n", 7, false},
        {"Copies=1\r\n", 1, false},
        {"Copies=0\r\n", 1, true},
        {"Copies=100\r\n", 1, true},
        {"Copies=-3\r\n", 1, true},
        {"Copies=two\r\n", 1, true},
        {"Copies=\r\n", 1, true},
        {"Copies= 5\r\n", 1, true},
        {"Copies=99999999999\r\n", 1, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.copies_line);
        TempDir dir;
        WriteBytes(dir.File("a.fr3"), "x");
        WriteBytes(dir.File("b.fr3"), "x");
        const std::string ini = dir.File("Reports.ini");
        const std::string bytes = "[REP0]\r\nFN=" + dir.File("a.fr3") + "\r\nPRN=P\r\n" +
                                  c.copies_line + "[REP1]\r\nFN=" + dir.File("b.fr3") +
                                  "\r\nPRN=\r\n";
        WriteBytes(ini, bytes);
        LABEL_REPORT_LIST list;
        std::vector<std::string> notices;
        list.LoadFromFile(ini, &notices);
        ASSERT_EQ(list.Count(), 2);
        EXPECT_EQ(list.At(0)->Copies, c.copies);
        EXPECT_EQ(list.At(0)->Printer, "P");
        EXPECT_EQ(list.At(1)->Copies, 1);
        ASSERT_EQ(notices.size(), c.notice ? 1u : 0u);
        if (c.notice) {
            EXPECT_NE(notices[0].find("[REP0]"), std::string::npos) << notices[0];
        }
        ASSERT_TRUE(list.SaveToFile(ini));
        // Unchanged copies: the file an older program wrote comes back as it was.
        if (std::string(c.copies_line).empty()) {
            EXPECT_EQ(ReadBytes(ini), bytes);
        }
        // Anything other than one copy is written after the older keys (which
        // stay where an older program reads them); one copy writes no key.
        const std::string rep0 =
            "[REP0]\r\nFN=" + dir.File("a.fr3") + "\r\nPRN=P\r\n" +
            (c.copies != 1 ? "Copies=" + std::to_string(c.copies) + "\r\n" : std::string());
        EXPECT_EQ(ReadBytes(ini), rep0 + "[REP1]\r\nFN=" + dir.File("b.fr3") + "\r\nPRN=\r\n");
        LABEL_REPORT_LIST back;
        back.LoadFromFile(ini);
        ASSERT_EQ(back.Count(), 2);
        EXPECT_EQ(back.At(0)->Copies, c.copies);
    }
}

TEST(LabelReportList, SetKeepsTheCopies) {
    LABEL_REPORT_LIST list;
    list.Set("/d/a.fr3", "P1")->Copies = 3;
    EXPECT_EQ(list.Set("/d/a.fr3", "P2")->Copies, 3);
    EXPECT_EQ(list.Set("/d/b.fr3", "P2")->Copies, 1);
}

TEST(LabelReportList, MissingFileIsCreatedEmpty) {
    TempDir dir;
    LABEL_REPORT_LIST list;
    list.Set("/x.fr3", "");
    list.LoadFromFile(dir.File("Reports.ini"));
    EXPECT_EQ(list.Count(), 0);
    EXPECT_TRUE(std::filesystem::exists(dir.File("Reports.ini")));
}

TEST(LabelReportList, NewTemplateNameTakesTheFirstFreeNumber) {
    TempDir dir;
    const std::string folder = dir.Path() + "/";
    EXPECT_EQ(labels::NewTemplateName(folder), folder + "Этикетка 1.fr3");
    WriteBytes(folder + "Этикетка 1.fr3", "x");
    WriteBytes(folder + "Этикетка 3.fr3", "x");
    EXPECT_EQ(labels::NewTemplateName(folder), folder + "Этикетка 2.fr3");
    WriteBytes(folder + "Этикетка 2.fr3", "x");
    EXPECT_EQ(labels::NewTemplateName(folder), folder + "Этикетка 4.fr3");
    // A FIFO or a link under a name is no free name ("Создать" would hang on it).
    ASSERT_EQ(::mkfifo((folder + "Этикетка 4.fr3").c_str(), 0600), 0);
    ASSERT_EQ(::symlink("/nowhere", (folder + "Этикетка 5.fr3").c_str()), 0);
    EXPECT_EQ(labels::NewTemplateName(folder), folder + "Этикетка 6.fr3");
}

TEST(LabelReportList, EntryNamingALinkIsDropped) {
    TempDir dir;
    TempDir outside;
    WriteBytes(outside.File("t.fr3"), "x");
    ASSERT_EQ(::symlink(outside.File("t.fr3").c_str(), dir.File("link.fr3").c_str()), 0);
    WriteBytes(dir.File("a.fr3"), "x");
    WriteBytes(dir.File("Reports.ini"), "[REP0]\r\nFN=" + dir.File("link.fr3") +
                                            "\r\n[REP1]\r\nFN=" + dir.File("a.fr3") + "\r\n");
    LABEL_REPORT_LIST list;
    list.LoadFromFile(dir.File("Reports.ini"));
    ASSERT_EQ(list.Count(), 1);
    EXPECT_EQ(list.At(0)->FileName, dir.File("a.fr3"));
}

}  // namespace
