#pragma once
// The one seam through which the packaged content is read. On the desktop the packaged
// files are plain files; on Android they sit inside the application archive and are read
// by the engine's web request. Both complete later, so reads are asynchronous.

#include <cstdint>
#include <filesystem>
#include <functional>
#include <optional>
#include <string>
#include <vector>

namespace content {

struct PackagedReadResult {
    bool ok = false;
    std::vector<uint8_t> bytes;  // the whole file when ok
    std::string error;           // why not, when not ok
};

class PackagedContentSource {
public:
    using ReadDone = std::function<void(PackagedReadResult)>;
    virtual ~PackagedContentSource() = default;

    // Starts reading the packaged file at `relativePath` (for example "files.txt" or
    // "lua/lua.unity3d"). `done` is called exactly once on the main thread, either before
    // Read returns or later (the next frame, when a request completes).
    virtual void Read(const std::string& relativePath, ReadDone done) = 0;

    // The packaged file as a plain local file, when it is one: the installer then copies
    // it itself, several files at once, instead of reading it through Read.
    virtual std::optional<std::filesystem::path> LocalFile(const std::string& relativePath) const {
        (void)relativePath;
        return std::nullopt;
    }
};

// Packaged content as a folder of plain files, read at once.
class DirectoryContentSource : public PackagedContentSource {
public:
    explicit DirectoryContentSource(std::filesystem::path root) : root_(std::move(root)) {}
    void Read(const std::string& relativePath, ReadDone done) override;
    std::optional<std::filesystem::path> LocalFile(const std::string& relativePath) const override;

private:
    std::filesystem::path root_;
};

}  // namespace content
