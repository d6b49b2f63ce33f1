/*
 * Holds an exclusive flock on a file beside the data path for as long as a DataPathLock object
 * lives. Acquire opens and locks the file, and the object then owns the descriptor, with -1
 * meaning it owns none. Moving hands the descriptor on, so one object closes it.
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
    // "/data/game/" becomes "/data/game.lock"; with the slash kept, the lock would be
    // "/data/game/.lock", inside the folder that gets switched. A lone "/" is left whole.
    while (text.size() > 1 && text.back() == '/') {
        text.pop_back();
    }
    return text + ".lock";
}

engine::Outcome<DataPathLock> DataPathLock::Acquire(const fs::path& dataPath) {
    using Result = engine::Outcome<DataPathLock>;
    const fs::path lockPath = LockPathFor(dataPath);
    std::error_code ec;
    if (lockPath.has_parent_path()) {
        fs::create_directories(lockPath.parent_path(), ec);
    }
    // O_CLOEXEC keeps the descriptor out of programs started by exec, which would otherwise hold
    // the lock after this process ends.
    int fd = ::open(lockPath.c_str(), O_RDWR | O_CREAT | O_CLOEXEC, 0644);
    if (fd < 0) {
        return Result::Fail("cannot open the lock file " + lockPath.string() + ": " +
                            std::strerror(errno));
    }
    if (::flock(fd, LOCK_EX | LOCK_NB) != 0) {
        // Saved first, because close may change errno.
        const int error = errno;
        ::close(fd);
        if (error == EWOULDBLOCK) {
            return Result::Fail("another start of the game is running on the data path " +
                                dataPath.string());
        }
        return Result::Fail("cannot lock " + lockPath.string() + ": " + std::strerror(error));
    }
    return Result::Ok(DataPathLock(fd));
}

DataPathLock::DataPathLock(DataPathLock&& other) noexcept : fd_(std::exchange(other.fd_, -1)) {}

DataPathLock& DataPathLock::operator=(DataPathLock&& other) noexcept {
    // A self-move would otherwise close the descriptor and then keep its number.
    if (this != &other) {
        if (fd_ >= 0) {
            ::close(fd_);
        }
        fd_ = std::exchange(other.fd_, -1);
    }
    return *this;
}

// The lock file itself stays on disk; only the lock on it ends.
DataPathLock::~DataPathLock() {
    if (fd_ >= 0) {
        ::close(fd_);  // releases the lock
    }
}

}  // namespace content
