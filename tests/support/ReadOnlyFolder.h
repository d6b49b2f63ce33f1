#pragma once
// A folder that refuses new files even to root: a read-only mount where root runs the
// tests, else the folder's permissions. Not ready (with `why`) when neither can be had.
// Both are undone when the helper goes.

#include <sys/mount.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <filesystem>
#include <string>

namespace testsupport {

class ReadOnlyFolder {
public:
    explicit ReadOnlyFolder(const std::filesystem::path& path) : path_(path) {
        namespace fs = std::filesystem;
        fs::create_directories(path_);
        fs::permissions(path_, fs::perms::owner_read | fs::perms::owner_exec);
        if (::access(path_.c_str(), W_OK) == 0) {
            if (::mount("tmpfs", path_.c_str(), "tmpfs", MS_RDONLY, "size=16k") != 0) {
                why_ = std::string("cannot mount a read-only tmpfs: ") + std::strerror(errno);
                return;
            }
            mounted_ = true;
        }
        ready_ = true;
    }
    ~ReadOnlyFolder() {
        if (mounted_) {
            ::umount2(path_.c_str(), MNT_DETACH);
        }
        std::error_code ec;
        std::filesystem::permissions(path_, std::filesystem::perms::owner_all, ec);
    }
    ReadOnlyFolder(const ReadOnlyFolder&) = delete;
    ReadOnlyFolder& operator=(const ReadOnlyFolder&) = delete;
    bool ready() const { return ready_; }
    const std::string& why() const { return why_; }

private:
    std::filesystem::path path_;
    bool mounted_ = false;
    bool ready_ = false;
    std::string why_;
};

}  // namespace testsupport
