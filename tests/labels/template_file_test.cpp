/*
 * Checks that template files are read and written only when a regular file, or nothing, stands at
 * the path. ReadTemplateFile and WriteTemplateFile report a TemplateFileFault for each kind of
 * path, and TemplateFileFaultText builds a message from that fault. Links, FIFOs and folders are
 * refused both ways, a missing file can be created but not read, and a file over the size limit is
 * refused.
 */
#include "labels/template_file.h"

#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include "temp_dir.h"

namespace {

using labels::TemplateFileFault;
using testing_support::ReadBytes;
using testing_support::TempDir;
using testing_support::WriteBytes;

// What stands at the template's path, and what reading and writing it do.
TEST(TemplateFile, OnlyRegularFilesAreReadOrReplaced) {
    TempDir dir;
    TempDir outside;
    WriteBytes(outside.File("victim"), "keep");
    WriteBytes(dir.File("plain.fr3"), "<x/>");
    ASSERT_EQ(::symlink(outside.File("victim").c_str(), dir.File("link.fr3").c_str()), 0);
    ASSERT_EQ(::mkfifo(dir.File("fifo.fr3").c_str(), 0600), 0);
    ASSERT_EQ(::mkdir(dir.File("folder.fr3").c_str(), 0700), 0);
    struct Case {
        const char* name;
        TemplateFileFault read;
        TemplateFileFault write;
    };
    const Case cases[] = {
        {"plain.fr3", TemplateFileFault::None, TemplateFileFault::None},
        {"new.fr3", TemplateFileFault::Missing, TemplateFileFault::None},
        {"link.fr3", TemplateFileFault::Symlink, TemplateFileFault::Symlink},
        // Read without a writer on the other end: refused at once, no waiting.
        {"fifo.fr3", TemplateFileFault::NotRegular, TemplateFileFault::NotRegular},
        {"folder.fr3", TemplateFileFault::NotRegular, TemplateFileFault::NotRegular},
    };
    for (const Case& c : cases) {
        std::string bytes;
        int error = 0;
        // Reading comes before writing in each case, so new.fr3 is still missing when read and is
        // then created by the write.
        EXPECT_EQ(labels::ReadTemplateFile(dir.File(c.name), bytes, error), c.read) << c.name;
        EXPECT_EQ(labels::WriteTemplateFile(dir.File(c.name), "<y/>", error), c.write) << c.name;
        // Whenever a write is refused, its message must name the path the user gave.
        if (c.write != TemplateFileFault::None) {
            EXPECT_NE(labels::TemplateFileFaultText(c.write, dir.File(c.name), error)
                          .find(dir.File(c.name)),
                      std::string::npos);
        }
    }
    // The link's target still holds its old bytes, so the write through link.fr3 did not follow
    // the link.
    EXPECT_EQ(ReadBytes(outside.File("victim")), "keep");
    EXPECT_EQ(ReadBytes(dir.File("plain.fr3")), "<y/>");
    std::string bytes;
    int error = 0;
    // The file that the write created now reads back with exactly what was written.
    EXPECT_EQ(labels::ReadTemplateFile(dir.File("new.fr3"), bytes, error), TemplateFileFault::None);
    EXPECT_EQ(bytes, "<y/>");
    struct stat st {};
    ASSERT_EQ(::stat(dir.File("new.fr3").c_str(), &st), 0);
    // The created file gives no read, write or execute permission to others.
    EXPECT_EQ(st.st_mode & 07, 0u);  // nothing for others
}

TEST(TemplateFile, OversizedFileIsRefused) {
    TempDir dir;
    const std::string path = dir.File("big.fr3");
    WriteBytes(path, "x");
    // truncate lengthens the file to one byte past the limit without writing that many bytes, so
    // the refusal depends on the size alone.
    ASSERT_EQ(::truncate(path.c_str(), off_t(labels::kMaxTemplateBytes) + 1), 0);
    std::string bytes;
    int error = 0;
    EXPECT_EQ(labels::ReadTemplateFile(path, bytes, error), TemplateFileFault::TooLarge);
}

}  // namespace
