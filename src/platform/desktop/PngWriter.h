#pragma once
// Screenshots as PNG files: a fast encoder (rows filtered by "up", deflated as runs of a
// byte or a pixel in fixed codes) and a writer that encodes and writes on worker threads
// while frames go on.

#include <cstdint>
#include <future>
#include <memory>
#include <string>
#include <vector>

namespace desktop {

// RGBA pixels, row after row with no padding.
struct Picture {
    int width = 0;
    int height = 0;
    std::vector<uint8_t> rgba;
};

// The PNG bytes of `picture`, the same bytes for the same pixels; empty if zlib failed.
std::vector<uint8_t> EncodePng(const Picture& picture);

// Writes `bytes` to `path` through `path`.partial, every write, the fsync and the close
// checked, then renamed into place; false (logged) leaves nothing under either name.
bool WriteFileWhole(const std::string& path, const std::vector<uint8_t>& bytes);

// Encodes and writes pictures off the caller's thread. Wait() (and the destructor) block
// until every write is done.
class PngWriter {
public:
    PngWriter() = default;
    ~PngWriter();
    PngWriter(const PngWriter&) = delete;
    PngWriter& operator=(const PngWriter&) = delete;

    // Starts encoding `picture` and writing it to each of `paths`; `label` prefixes the
    // log line of each file written.
    void Write(Picture picture, std::vector<std::string> paths, std::string label);
    // Blocks until all writes started are done; false when any of them failed (logged).
    bool Wait();

private:
    std::vector<std::future<bool>> pending_;
    bool failed_ = false;
};

}  // namespace desktop
