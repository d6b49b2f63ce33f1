/*
 * Keeps one inotify watch per folder of a tree, since inotify does not watch subfolders by itself.
 * The constructor watches the existing tree, and Changes() drains the queued events, turns them
 * into paths through the descriptor map and adds watches for folders that appear. That map must
 * follow the kernel's view, or events would be reported under a wrong path.
 */
#include "platform/desktop/FolderWatch.h"

#include <sys/inotify.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>

#include "engine/log/Log.h"

namespace desktop {

namespace fs = std::filesystem;

namespace {

constexpr uint32_t kEvents = IN_CLOSE_WRITE | IN_CREATE | IN_DELETE | IN_MOVED_FROM | IN_MOVED_TO |
                             IN_ATTRIB | IN_DELETE_SELF | IN_MOVE_SELF;

}  // namespace

FolderWatch::FolderWatch(fs::path root) : root_(std::move(root)) {
    fd_ = ::inotify_init1(IN_NONBLOCK | IN_CLOEXEC);
    if (fd_ < 0) {
        error_ = std::string("cannot watch files: ") + std::strerror(errno);
        return;
    }
    std::error_code ec;
    if (!fs::is_directory(root_, ec)) {
        error_ = root_.string() + " is not a folder";
        ::close(fd_);
        fd_ = -1;
        return;
    }
    AddTree(root_);
}

FolderWatch::~FolderWatch() {
    if (fd_ >= 0) {
        ::close(fd_);
    }
}

// A folder that cannot be watched is logged and skipped with its subfolders. Linked folders are
// not entered, so a link to a parent cannot cause endless recursion.
void FolderWatch::AddTree(const fs::path& folder) {
    const int wd = ::inotify_add_watch(fd_, folder.c_str(), kEvents | IN_ONLYDIR);
    if (wd < 0) {
        engine::Log::Warning("cannot watch " + folder.string() + ": " + std::strerror(errno) +
                             (errno == ENOSPC ? " (raise fs.inotify.max_user_watches)" : ""));
        return;
    }
    // The kernel returns the same descriptor for a folder already watched, so one renamed within
    // the tree gets its new path here.
    folders_[wd] = folder;
    std::error_code ec;
    for (const fs::directory_entry& entry : fs::directory_iterator(folder, ec)) {
        if (entry.is_directory(ec) && !entry.is_symlink(ec)) {
            AddTree(entry.path());
        }
    }
}

std::vector<std::string> FolderWatch::Changes() {
    std::vector<std::string> changes;
    if (fd_ < 0) {
        return changes;
    }
    alignas(inotify_event) char buffer[16384];
    for (;;) {
        const ssize_t n = ::read(fd_, buffer, sizeof buffer);
        if (n <= 0) {
            break;  // EAGAIN: nothing more now
        }
        for (ssize_t at = 0; at < n;) {
            const auto* event = reinterpret_cast<const inotify_event*>(buffer + at);
            // Records vary in length: the fixed part plus `len` bytes of padded name.
            at += static_cast<ssize_t>(sizeof(inotify_event) + event->len);
            // Tested before the lookup, as an overflow event belongs to no watch.
            if (event->mask & IN_Q_OVERFLOW) {
                changes.emplace_back();
                continue;
            }
            auto folder = folders_.find(event->wd);
            if (folder == folders_.end()) {
                continue;
            }
            // The kernel has dropped this watch, so its entry goes too.
            if (event->mask & IN_IGNORED) {
                folders_.erase(folder);
                continue;
            }
            fs::path path = folder->second;
            if (event->len > 0) {
                const std::string name(event->name);
                if (name.starts_with(".")) {
                    continue;
                }
                path /= name;
                if ((event->mask & (IN_CREATE | IN_MOVED_TO)) && (event->mask & IN_ISDIR)) {
                    AddTree(path);  // files written into it before the watch are in the build
                }
            }
            // With root /a, folder /a/b and name c.lua this gives "b/c.lua"; an event on the root
            // itself gives ".".
            changes.push_back(path.lexically_relative(root_).generic_string());
        }
    }
    return changes;
}

}  // namespace desktop
