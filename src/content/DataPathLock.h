#pragma once
// One start per data path. Two starts on one path would clear each other's staging folder
// and swap content under each other, so a start holds "<data path>.lock" (beside the data
// path, where no content switch touches it) for its whole life; a second start is told
// that another one is running. The lock is the system's (flock), so it goes with the
// process however it ends.

#include <filesystem>

#include "engine/core/Outcome.h"

namespace content {

class DataPathLock {
public:
    // Takes the lock, creating the lock file (and the folder it lies in) as needed; fails
    // at once, with a message naming the path, when another process holds it.
    static engine::Outcome<DataPathLock> Acquire(const std::filesystem::path& dataPath);
    static std::filesystem::path LockPathFor(const std::filesystem::path& dataPath);

    DataPathLock(DataPathLock&& other) noexcept;
    DataPathLock& operator=(DataPathLock&& other) noexcept;
    ~DataPathLock();
    DataPathLock(const DataPathLock&) = delete;
    DataPathLock& operator=(const DataPathLock&) = delete;

private:
    explicit DataPathLock(int fd) : fd_(fd) {}
    int fd_ = -1;
};

}  // namespace content
