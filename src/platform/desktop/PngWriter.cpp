#include "platform/desktop/PngWriter.h"

#include <fcntl.h>
#include <unistd.h>
#include <zlib.h>

#include <algorithm>
#include <array>
#include <cerrno>
#include <cstring>
#include <system_error>

#include "engine/log/Log.h"

namespace desktop {
namespace {

void PutBigEndian(std::vector<uint8_t>& out, uint32_t v) {
    out.push_back(static_cast<uint8_t>(v >> 24));
    out.push_back(static_cast<uint8_t>(v >> 16));
    out.push_back(static_cast<uint8_t>(v >> 8));
    out.push_back(static_cast<uint8_t>(v));
}

// Appends a chunk whose data is already at the end of `out`, after its type: the length
// goes before the type, the CRC (of the type and data) after.
void CloseChunk(std::vector<uint8_t>& out, size_t typeAt) {
    const auto length = static_cast<uint32_t>(out.size() - typeAt - 4);
    const std::array<uint8_t, 4> len = {
        static_cast<uint8_t>(length >> 24), static_cast<uint8_t>(length >> 16),
        static_cast<uint8_t>(length >> 8), static_cast<uint8_t>(length)};
    out.insert(out.begin() + static_cast<std::ptrdiff_t>(typeAt), len.begin(), len.end());
    const uint8_t* from = out.data() + typeAt + 4;
    PutBigEndian(out, static_cast<uint32_t>(crc32(0, from, static_cast<uInt>(length + 4))));
}

}  // namespace

std::vector<uint8_t> EncodePng(const Picture& picture) {
    const size_t stride = static_cast<size_t>(picture.width) * 4;
    const auto rows = static_cast<size_t>(picture.height);
    if (picture.width <= 0 || picture.height <= 0 || picture.rgba.size() != stride * rows) {
        return {};
    }
    std::vector<uint8_t> png;
    static constexpr uint8_t kSignature[8] = {0x89, 'P', 'N', 'G', '\r', '\n', 0x1a, '\n'};
    png.insert(png.end(), kSignature, kSignature + 8);
    size_t typeAt = png.size();
    png.insert(png.end(), {'I', 'H', 'D', 'R'});
    PutBigEndian(png, static_cast<uint32_t>(picture.width));
    PutBigEndian(png, static_cast<uint32_t>(picture.height));
    png.insert(png.end(), {8, 6, 0, 0, 0});  // 8 bits, RGBA, deflate, filtered, no interlace
    CloseChunk(png, typeAt);
    typeAt = png.size();
    png.insert(png.end(), {'I', 'D', 'A', 'T'});

    z_stream z{};
    if (deflateInit2(&z, 1, Z_DEFLATED, 15, 9, Z_DEFAULT_STRATEGY) != Z_OK) {
        return {};
    }
    // Rows are filtered a band at a time into a buffer that stays in cache, and deflated
    // from there, so no second copy of the whole frame is made.
    const size_t bandRows = std::max<size_t>(1, (256 * 1024) / (stride + 1));
    std::vector<uint8_t> band((stride + 1) * std::min(bandRows, rows));
    std::array<uint8_t, 64 * 1024> out{};
    int result = Z_OK;
    for (size_t y0 = 0; y0 < rows && result == Z_OK; y0 += bandRows) {
        const size_t count = std::min(bandRows, rows - y0);
        for (size_t y = y0; y < y0 + count; ++y) {
            uint8_t* to = band.data() + (y - y0) * (stride + 1);
            const uint8_t* row = picture.rgba.data() + y * stride;
            if (y == 0) {
                to[0] = 0;
                std::memcpy(to + 1, row, stride);
                continue;
            }
            // "Up", the difference from the row above: a game frame's flat areas and
            // repeated rows become runs of zeros, which the fastest zlib level packs well.
            const uint8_t* above = row - stride;
            to[0] = 2;
            for (size_t i = 0; i < stride; ++i) {
                to[1 + i] = static_cast<uint8_t>(row[i] - above[i]);
            }
        }
        const bool last = y0 + count == rows;
        z.next_in = band.data();
        z.avail_in = static_cast<uInt>(count * (stride + 1));
        do {
            z.next_out = out.data();
            z.avail_out = static_cast<uInt>(out.size());
            result = deflate(&z, last ? Z_FINISH : Z_NO_FLUSH);
            png.insert(png.end(), out.data(), out.data() + (out.size() - z.avail_out));
        } while (result == Z_OK && (z.avail_out == 0 || (last && result != Z_STREAM_END)));
        if (result == Z_BUF_ERROR) {
            result = Z_OK;  // no progress possible on this band: all of it was taken
        }
    }
    deflateEnd(&z);
    if (result != Z_STREAM_END) {
        return {};
    }
    CloseChunk(png, typeAt);

    typeAt = png.size();
    png.insert(png.end(), {'I', 'E', 'N', 'D'});
    CloseChunk(png, typeAt);
    return png;
}

bool WriteFileWhole(const std::string& path, const std::vector<uint8_t>& bytes) {
    // Written beside and moved into place, so a reader never sees half a picture; a
    // write that fails (a full disk) leaves neither the part nor a cut picture.
    const std::string partial = path + ".partial";
    auto fail = [&](const char* what, int error) {
        engine::Log::Error("cannot write the screenshot " + path + ": " + what + ": " +
                           std::generic_category().message(error));
        ::unlink(partial.c_str());
        return false;
    };
    int fd = ::open(partial.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0666);
    if (fd < 0) {
        return fail("cannot create it", errno);
    }
    const uint8_t* at = bytes.data();
    size_t left = bytes.size();
    while (left > 0) {
        ssize_t n = ::write(fd, at, left);
        if (n < 0 && errno == EINTR) {
            continue;
        }
        if (n <= 0) {
            int error = n < 0 ? errno : EIO;
            ::close(fd);
            return fail("write failed", error);
        }
        at += n;
        left -= static_cast<size_t>(n);
    }
    if (::fsync(fd) != 0) {
        int error = errno;
        ::close(fd);
        return fail("write failed", error);
    }
    if (::close(fd) != 0) {
        return fail("close failed", errno);
    }
    if (::rename(partial.c_str(), path.c_str()) != 0) {
        return fail("cannot move it into place", errno);
    }
    return true;
}

PngWriter::~PngWriter() {
    Wait();
}

void PngWriter::Write(Picture picture, std::vector<std::string> paths, std::string label) {
    // Shared, so the work is still here to do inline if no thread can be started.
    auto work = std::make_shared<Picture>(std::move(picture));
    auto job = [work, paths = std::move(paths), label = std::move(label)] {
        const std::vector<uint8_t> png = EncodePng(*work);
        bool ok = true;
        for (const std::string& path : paths) {
            if (png.empty()) {
                engine::Log::Error("cannot write the screenshot " + path +
                                   ": the PNG encoder failed");
                ok = false;
            } else if (WriteFileWhole(path, png)) {
                engine::Log::Info(label + path);
            } else {
                ok = false;
            }
        }
        return ok;
    };
    try {
        pending_.push_back(std::async(std::launch::async, job));
    } catch (const std::system_error&) {
        // No thread to be had (or none on this platform): written here and now.
        std::promise<bool> done;
        done.set_value(job());
        pending_.push_back(done.get_future());
    }
}

bool PngWriter::Wait() {
    for (std::future<bool>& write : pending_) {
        if (!write.get()) {
            failed_ = true;
        }
    }
    pending_.clear();
    return !failed_;
}

}  // namespace desktop
