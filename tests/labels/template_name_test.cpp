/*
 * Checks the label template name rules against a table of names: which single fault
 * CheckTemplateName reports, which offending text it writes to its out-parameter, and that
 * TemplateNameFaultText gives a message for every fault except None. A second test checks
 * IsDataFolderTemplatePath. It accepts a .fr3 file lying directly in the given folder. It rejects
 * other folders, '..', subfolders, other extensions and a bare '.fr3'.
 */
#include "labels/template_name.h"

#include <gtest/gtest.h>

namespace {

using labels::CheckTemplateName;
using labels::TemplateNameFault;

TEST(TemplateName, RuleTable) {
    struct Case {
        std::string name;
        TemplateNameFault fault;
        std::string bad;
    };
    // Faults that do not point at one character (empty, slash, '..', too long) leave the out-text
    // empty. A control byte is returned as itself and an unreadable UTF-8 byte as '?'. A character
    // outside Windows-1251 is returned whole, four bytes for the emoji. The length limit counts
    // the name plus the four bytes of '.fr3', so 251 + 4 = 255 passes and 252 fails.
    const Case cases[] = {
        {"Этикетка 1", TemplateNameFault::None, ""},
        {"Корпус (big) №2 «A»", TemplateNameFault::None, ""},  // all in Windows-1251
        {"v1.2", TemplateNameFault::None, ""},
        {"", TemplateNameFault::Empty, ""},
        {"a/b", TemplateNameFault::Slash, ""},
        {"../../etc/passwd", TemplateNameFault::Slash, ""},
        {"..", TemplateNameFault::DotDot, ""},
        {"a..b", TemplateNameFault::DotDot, ""},
        {"a\tb", TemplateNameFault::Control, "\t"},
        {"a\nb", TemplateNameFault::Control, "\n"},
        {"a\x7f", TemplateNameFault::Control, "\x7f"},
        {"a\xc2\x98", TemplateNameFault::Control, "\xc2\x98"},  // C1, the code page's hole
        {"bad \xff utf8", TemplateNameFault::Control, "?"},
        {"Ω", TemplateNameFault::NotCp1251, "Ω"},
        {"Этикетка 😀", TemplateNameFault::NotCp1251, "😀"},
        {std::string(251, 'a'), TemplateNameFault::None, ""},  // 255 bytes with ".fr3"
        {std::string(252, 'a'), TemplateNameFault::TooLong, ""},
    };
    for (const Case& c : cases) {
        // Fresh for every case, so each expected text comes from that call alone.
        std::string bad;
        EXPECT_EQ(CheckTemplateName(c.name, &bad), c.fault) << c.name;
        EXPECT_EQ(bad, c.bad) << c.name;
        EXPECT_EQ(labels::TemplateNameFaultText(c.fault, bad).empty(),
                  c.fault == TemplateNameFault::None)
            << c.name;
    }
    // The message names the offending character between « and ».
    EXPECT_NE(labels::TemplateNameFaultText(TemplateNameFault::NotCp1251, "Ω").find("«Ω»"),
              std::string::npos);
}

TEST(TemplateName, DataFolderTemplatePath) {
    EXPECT_TRUE(labels::IsDataFolderTemplatePath("/d/Этикетка 1.fr3", "/d/"));
    EXPECT_FALSE(labels::IsDataFolderTemplatePath("/e/a.fr3", "/d/"));
    EXPECT_FALSE(labels::IsDataFolderTemplatePath("/d/../e/a.fr3", "/d/"));
    EXPECT_FALSE(labels::IsDataFolderTemplatePath("/d/sub/a.fr3", "/d/"));
    EXPECT_FALSE(labels::IsDataFolderTemplatePath("/d/a.txt", "/d/"));
    EXPECT_FALSE(labels::IsDataFolderTemplatePath("/d/.fr3", "/d/"));
}

}  // namespace
