/*
 * Guards a data path with an exclusive flock on a neighbouring lock file. Acquire derives the
 * file's path, makes its folder, opens it and locks it without waiting. The resulting object owns
 * the descriptor, and closing that descriptor ends the lock, so moves must leave exactly one
 * owner. When writing is refused, an object with a reason text is returned instead, with or
 * without a descriptor.
 */
#include "content/DataPathLock.h"

#include <fcntl.h>
#include <sys/file.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <system_error>
#include <utility>

namespace content {

namespace fs = std::filesystem;

fs::path DataPathLock::LockPathFor(const fs::path& dataPath) {
    std::string text = dataPath.string();
    // Trailing slashes go first, so "game/data" and "game/data//" both lock "game/data.lock"; a
    // lone "/" is kept.
    while (text.size() > 1 && text.back() == '/') {
        text.pop_back();
    }
    return text + ".lock";
}

namespace {

int OpenLockFile(const char* path) {
    return ::open(path, O_RDWR | O_CREAT | O_CLOEXEC, 0644);
}

bool IsReadOnlyError(int error) {
    return error == EROFS || error == EACCES || error == EPERM;
}

}  // namespace

engine::Outcome<DataPathLock> DataPathLock::Acquire(const fs::path& dataPath) {
    return Acquire(dataPath, &OpenLockFile);
}

engine::Outcome<DataPathLock> DataPathLock::Acquire(const fs::path& dataPath,
                                                    OpenFunction openForWriting) {
    using Result = engine::Outcome<DataPathLock>;
    const fs::path lockPath = LockPathFor(dataPath);
    std::error_code ec;
    if (lockPath.has_parent_path() && !fs::is_directory(lockPath.parent_path(), ec)) {
        // An error here is not checked, because the open below then fails and reports it.
        fs::create_directories(lockPath.parent_path(), ec);
    }
    std::string readOnly;
    int fd = openForWriting(lockPath.c_str());
    if (fd < 0) {
        // errno is saved before the strings are built, since those calls may change it.
        const int error = errno;
        if (!IsReadOnlyError(error)) {
            return Result::Fail("cannot open the lock file " + lockPath.string() + ": " +
                                std::strerror(error));
        }
        readOnly = "cannot write the lock file " + lockPath.string() + ": " + std::strerror(error);
        // A lock file already there still keeps out a start that could write.
        fd = ::open(lockPath.c_str(), O_RDONLY | O_CLOEXEC);
        if (fd < 0) {
            // With no file to open, descriptor -1 means nothing is locked; only the reason marks
            // the object as read-only.
            return Result::Ok(DataPathLock(-1, std::move(readOnly)));
        }
    }
    if (::flock(fd, LOCK_EX | LOCK_NB) != 0) {
        const int error = errno;
        ::close(fd);
        if (error == EWOULDBLOCK) {
            return Result::Fail("another start of the game is running on the data path " +
                                dataPath.string());
        }
        return Result::Fail("cannot lock " + lockPath.string() + ": " + std::strerror(error));
    }
    return Result::Ok(DataPathLock(fd, std::move(readOnly)));
}

DataPathLock::DataPathLock(DataPathLock&& other) noexcept
    : fd_(std::exchange(other.fd_, -1)), readOnlyReason_(std::move(other.readOnlyReason_)) {}

DataPathLock& DataPathLock::operator=(DataPathLock&& other) noexcept {
    if (this != &other) {
        // The lock held so far is released before the other's is taken over.
        if (fd_ >= 0) {
            ::close(fd_);
        }
        fd_ = std::exchange(other.fd_, -1);
        readOnlyReason_ = std::move(other.readOnlyReason_);
    }
    return *this;
}

DataPathLock::~DataPathLock() {
    if (fd_ >= 0) {
        ::close(fd_);  // releases the lock
    }
}

}  // namespace content
