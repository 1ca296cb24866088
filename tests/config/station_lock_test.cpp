/*
 * Checks config::StationLock, a lock on a data folder taken with Acquire. A second holder is
 * refused with Busy set until the first holder is destroyed. A killed holder leaves nothing
 * behind. A folder that cannot be used is reported through Problem, not Busy.
 */
#include "config/station_lock.h"

#include <gtest/gtest.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <optional>

#include "temp_dir.h"

namespace {

// Acquire takes the folder as a prefix, so it keeps its trailing slash.
std::string Folder(const testing_support::TempDir& dir) {
    return dir.Path() + "/";
}

TEST(StationLock, SecondHolderIsRefusedUntilTheFirstLetsGo) {
    testing_support::TempDir dir;
    // The lock is held in an optional so reset() can destroy the first holder partway through the
    // test.
    std::optional<config::StationLock> first(std::in_place);
    ASSERT_TRUE(first->Acquire(Folder(dir)));
    config::StationLock second;
    EXPECT_FALSE(second.Acquire(Folder(dir)));
    EXPECT_TRUE(second.Busy());
    EXPECT_FALSE(second.Held());
    first.reset();
    EXPECT_TRUE(second.Acquire(Folder(dir)));
    EXPECT_TRUE(second.Held());
}

TEST(StationLock, KilledHolderLeavesNoStaleLock) {
    testing_support::TempDir dir;
    int ready[2];
    ASSERT_EQ(::pipe(ready), 0);
    const pid_t child = ::fork();
    // The child reports 'y' or 'n' through the pipe, then pauses while holding the lock until it
    // is killed.
    if (child == 0) {
        config::StationLock lock;
        const char ok = lock.Acquire(Folder(dir)) ? 'y' : 'n';
        (void)!::write(ready[1], &ok, 1);
        ::pause();
        ::_exit(0);
    }
    ::close(ready[1]);
    char answer = 0;
    ASSERT_EQ(::read(ready[0], &answer, 1), 1);
    ::close(ready[0]);
    ASSERT_EQ(answer, 'y');
    config::StationLock mine;
    EXPECT_FALSE(mine.Acquire(Folder(dir)));
    EXPECT_TRUE(mine.Busy());
    ::kill(child, SIGKILL);
    int status = 0;
    ::waitpid(child, &status, 0);
    // SIGKILL ran no destructor, and waitpid made sure the child is gone, so this succeeds only
    // because the ending process let go of the lock.
    EXPECT_TRUE(mine.Acquire(Folder(dir)));
}

TEST(StationLock, MissingFolderIsAProblemNotBusy) {
    config::StationLock lock;
    EXPECT_FALSE(lock.Acquire("/nonexistent-kalvet-folder/"));
    // Busy stays false because the folder is missing, not held by another process.
    EXPECT_FALSE(lock.Busy());
    EXPECT_NE(lock.Problem().find("Kalvet.lock"), std::string::npos);
}

}  // namespace
