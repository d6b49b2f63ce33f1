#pragma once
// One start per data path. Two starts on one path would clear each other's staging folder
// and swap content under each other, so a start holds "<data path>.lock" (beside the data
// path, where no content switch touches it) for its whole life; a second start is told
// that another one is running. The lock is the system's (flock), so it goes with the
// process however it ends.
//
// A data path on a read-only file system (or in a folder this user cannot write) cannot
// take a new lock file, and needs none: nothing is written there. Acquire then gives a
// read-only lock (holding the lock file when one is there to open), and the start runs on
// the content installed there without extracting or updating it.

#include <filesystem>
#include <string>
#include <utility>

#include "engine/core/Outcome.h"

namespace content {

class DataPathLock {
public:
    // Takes the lock, creating the lock file (and the folder it lies in) as needed; fails
    // at once, with a message naming the path, when another process holds it. When the
    // lock file cannot be written (EROFS, EACCES, EPERM) the lock is a read-only one.
    static engine::Outcome<DataPathLock> Acquire(const std::filesystem::path& dataPath);
    static std::filesystem::path LockPathFor(const std::filesystem::path& dataPath);

    // Nothing may be written in the data path; readOnlyReason() says why.
    bool readOnly() const { return !readOnlyReason_.empty(); }
    const std::string& readOnlyReason() const { return readOnlyReason_; }

    // How the lock file is opened for writing; tests replace it to fail as a read-only
    // file system does. Returns a descriptor, or -1 with errno set.
    using OpenFunction = int (*)(const char* path);
    static engine::Outcome<DataPathLock> Acquire(const std::filesystem::path& dataPath,
                                                 OpenFunction openForWriting);

    DataPathLock(DataPathLock&& other) noexcept;
    DataPathLock& operator=(DataPathLock&& other) noexcept;
    ~DataPathLock();
    DataPathLock(const DataPathLock&) = delete;
    DataPathLock& operator=(const DataPathLock&) = delete;

private:
    DataPathLock(int fd, std::string readOnlyReason)
        : fd_(fd), readOnlyReason_(std::move(readOnlyReason)) {}
    int fd_ = -1;
    std::string readOnlyReason_;
};

}  // namespace content
