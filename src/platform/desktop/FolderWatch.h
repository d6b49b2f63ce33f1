#pragma once
// Tells what changed under a folder, its subfolders included (inotify): files written and
// closed, created, deleted or renamed, and folders made later. Never blocks.

#include <filesystem>
#include <map>
#include <string>
#include <vector>

namespace desktop {

class FolderWatch {
public:
    explicit FolderWatch(std::filesystem::path root);
    ~FolderWatch();
    FolderWatch(const FolderWatch&) = delete;
    FolderWatch& operator=(const FolderWatch&) = delete;

    bool ok() const { return fd_ >= 0; }
    const std::string& error() const { return error_; }
    const std::filesystem::path& root() const { return root_; }

    // The paths (relative to the root, "/"-separated) changed since the last call; "" when
    // the kernel dropped events and anything may have changed. Names starting with "."
    // (editor swap files) are left out: the packer skips them too.
    std::vector<std::string> Changes();

private:
    void AddTree(const std::filesystem::path& folder);

    std::filesystem::path root_;
    int fd_ = -1;
    std::string error_;
    std::map<int, std::filesystem::path> folders_;  // watch descriptor -> folder
};

}  // namespace desktop
