#pragma once
// Screenshots as PNG files: a fast encoder (rows filtered by "up", deflated as runs of a
// byte or a pixel in fixed codes) and a writer that encodes and writes on worker threads
// while frames go on.

#include <cstdint>
#include <functional>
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

// The PNG bytes of `picture`, the same bytes for the same pixels; empty when the size
// does not match the pixels.
std::vector<uint8_t> EncodePng(const Picture& picture);
// The same of RGBA pixels whose rows start `pitch` bytes apart.
std::vector<uint8_t> EncodePng(const uint8_t* rgba, int width, int height, size_t pitch);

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
    // The same for a picture already encoded (an empty `png`: the encoder failed).
    void WriteEncoded(std::vector<uint8_t> png, std::vector<std::string> paths, std::string label);
    // Blocks until all writes started are done; false when any of them failed (logged).
    bool Wait();

private:
    static bool WriteAll(const std::vector<uint8_t>& png, const std::vector<std::string>& paths,
                         const std::string& label);
    void Start(std::function<bool()> job);

    std::vector<std::future<bool>> pending_;
    bool failed_ = false;
};

}  // namespace desktop
