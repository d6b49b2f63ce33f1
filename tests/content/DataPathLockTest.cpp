/*
 * Checks that one owner at a time can hold a data path, that the lock goes when its owner goes,
 * and which failures to open the lock file still give a read-only lock. The lock lives inside the
 * result of Acquire, so block braces and statement ends decide when a path is free again. The
 * second test hands Acquire its own open functions, which produce chosen errno values without
 * changing file permissions.
 */
#include "content/DataPathLock.h"

#include <gtest/gtest.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <filesystem>

#include "support/TempDir.h"

namespace content {
namespace {

TEST(DataPathLockTest, OneHolderAtATimeAcrossProcessesAndReleasedWithIt) {
    testsupport::TempDir dir;
    // The trailing slash must not change the lock's place: it is luagame.lock beside the folder,
    // not a file inside it.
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
        // The child leaves through _exit, so it neither carries on with the test nor flushes
        // buffers copied from the parent. Code 7 means refused, 0 means it got the lock.
        if (child == 0) {
            ::_exit(DataPathLock::Acquire(data).ok() ? 0 : 7);
        }
        int status = 0;
        ::waitpid(child, &status, 0);
        EXPECT_EQ(WEXITSTATUS(status), 7);
        // Moved, it is still held.
        DataPathLock moved = std::move(first.value());
        // The moved-from result is still in scope here, so this also shows that it did not let go
        // of the lock.
        EXPECT_FALSE(DataPathLock::Acquire(data).ok());
    }
    EXPECT_TRUE(DataPathLock::Acquire(data).ok()) << "released with its holder";
    EXPECT_TRUE(DataPathLock::Acquire(dir.Path() / "other").ok()) << "one lock per data path";
}

// Follows the convention of open(): -1 is returned and the reason is left in errno, which is what
// tells these three functions apart.
int FailsReadOnly(const char*) {
    errno = EROFS;
    return -1;
}
int FailsDenied(const char*) {
    errno = EACCES;
    return -1;
}
int FailsOtherwise(const char*) {
    errno = EIO;
    return -1;
}

TEST(DataPathLockTest, ALockFileThatCannotBeWrittenGivesAReadOnlyLock) {
    testsupport::TempDir dir;
    const auto data = dir.Path() / "luagame";
    {
        auto writable = DataPathLock::Acquire(data);
        ASSERT_TRUE(writable.ok());
        EXPECT_FALSE(writable.value().readOnly());
    }
    // Each lock dies at the end of its pass, so the second function starts with the path free.
    for (auto open : {&FailsReadOnly, &FailsDenied}) {
        auto lock = DataPathLock::Acquire(data, open);
        ASSERT_TRUE(lock.ok()) << lock.error();
        EXPECT_TRUE(lock.value().readOnly());
        EXPECT_NE(lock.value().readOnlyReason().find("cannot write the lock file " +
                                                     DataPathLock::LockPathFor(data).string()),
                  std::string::npos)
            << lock.value().readOnlyReason();
        // The lock file that is there is still held: a start that could write waits its turn.
        EXPECT_FALSE(DataPathLock::Acquire(data).ok());
    }
    // Without a lock file there is nothing to hold, and nothing is written either.
    auto none = DataPathLock::Acquire(dir.Path() / "fresh", &FailsReadOnly);
    ASSERT_TRUE(none.ok());
    EXPECT_TRUE(none.value().readOnly());
    EXPECT_FALSE(std::filesystem::exists(DataPathLock::LockPathFor(dir.Path() / "fresh")));
    // Other failures still stop the start.
    auto broken = DataPathLock::Acquire(data, &FailsOtherwise);
    // EIO says nothing about write permission, so it gives an error and not a read-only lock.
    ASSERT_FALSE(broken.ok());
    EXPECT_NE(broken.error().find("cannot open the lock file"), std::string::npos);
}

}  // namespace
}  // namespace content
