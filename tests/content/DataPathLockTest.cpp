/*
 * Takes the lock for one data path and tries it again from the same process, from a forked child
 * and after a move, then once more when the holder has left its scope.
 */
#include "content/DataPathLock.h"

#include <gtest/gtest.h>
#include <sys/wait.h>
#include <unistd.h>

#include "support/TempDir.h"

namespace content {
namespace {

TEST(DataPathLockTest, OneHolderAtATimeAcrossProcessesAndReleasedWithIt) {
    testsupport::TempDir dir;
    const auto data = dir.Path() / "luagame/";
    EXPECT_EQ(DataPathLock::LockPathFor(data), dir.Path() / "luagame.lock");
    {
        auto first = DataPathLock::Acquire(data);
        ASSERT_TRUE(first.ok()) << first.error();
        auto second = DataPathLock::Acquire(data);
        ASSERT_FALSE(second.ok());
        EXPECT_EQ(second.error(),
                  "another start of the game is running on the data path " + data.string());
        // Another process is refused too.
        pid_t child = ::fork();
        // The child leaves through _exit so that it runs none of the destructors it inherited,
        // such as the removal of the shared temporary folder. Exit code 7 means the lock was
        // refused.
        if (child == 0) {
            ::_exit(DataPathLock::Acquire(data).ok() ? 0 : 7);
        }
        int status = 0;
        ::waitpid(child, &status, 0);
        EXPECT_EQ(WEXITSTATUS(status), 7);
        // Moved, it is still held.
        DataPathLock moved = std::move(first.value());
        EXPECT_FALSE(DataPathLock::Acquire(data).ok());
    }
    EXPECT_TRUE(DataPathLock::Acquire(data).ok()) << "released with its holder";
    EXPECT_TRUE(DataPathLock::Acquire(dir.Path() / "other").ok()) << "one lock per data path";
}

}  // namespace
}  // namespace content
