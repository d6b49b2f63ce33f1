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

// How many bytes before a band its matches may reach back: a pixel.
constexpr size_t kHistory = 4;

// The bits of a Huffman code as deflate writes them: first bit lowest.
constexpr uint32_t Reversed(uint32_t code, int bits) {
    uint32_t r = 0;
    for (int i = 0; i < bits; ++i) {
        r = (r << 1) | ((code >> i) & 1);
    }
    return r;
}

struct Code {
    uint32_t bits = 0;
    int count = 0;
};

// Deflate's fixed code of a literal byte.
constexpr std::array<Code, 256> kLiterals = [] {
    std::array<Code, 256> t{};
    for (uint32_t v = 0; v < 256; ++v) {
        t[v] = v < 144 ? Code{Reversed(0x30 + v, 8), 8} : Code{Reversed(0x190 + v - 144, 9), 9};
    }
    return t;
}();

// The fixed code of a match length (3 to 258) with its extra bits after it.
constexpr std::array<Code, 259> kLengths = [] {
    constexpr uint16_t base[29] = {3,  4,  5,  6,  7,  8,  9,  10, 11,  13,  15,  17,  19,  23, 27,
                                   31, 35, 43, 51, 59, 67, 83, 99, 115, 131, 163, 195, 227, 258};
    constexpr uint8_t extra[29] = {0, 0, 0, 0, 0, 0, 0, 0, 1, 1, 1, 1, 2, 2, 2,
                                   2, 3, 3, 3, 3, 4, 4, 4, 4, 5, 5, 5, 5, 0};
    std::array<Code, 259> t{};
    for (int s = 0; s < 29; ++s) {
        const uint32_t symbol = 257 + static_cast<uint32_t>(s);
        const Code code = symbol < 280 ? Code{Reversed(symbol - 256, 7), 7}
                                       : Code{Reversed(0xc0 + symbol - 280, 8), 8};
        const int last = s == 28 ? 258 : base[s + 1] - 1;
        for (int length = base[s]; length <= last; ++length) {
            t[static_cast<size_t>(length)] = {
                code.bits | (static_cast<uint32_t>(length - base[s]) << code.count),
                code.count + extra[s]};
        }
    }
    return t;
}();

// How many of the `limit` bytes from `p` equal the bytes `distance` before each.
size_t RunLength(const uint8_t* p, size_t distance, size_t limit) {
    size_t n = 0;
    while (n + 8 <= limit) {
        uint64_t a = 0;
        uint64_t b = 0;
        std::memcpy(&a, p + n, 8);
        std::memcpy(&b, p + n - distance, 8);
        if (a != b) {
            return n + static_cast<size_t>(__builtin_ctzll(a ^ b) / 8);
        }
        n += 8;
    }
    while (n < limit && p[n] == p[n - distance]) {
        ++n;
    }
    return n;
}

// A zlib stream of one deflate block in fixed codes whose only matches are runs: of a
// byte (distance 1) or of a pixel (distance 4). Filtered frames are mostly such runs, and
// finding them costs a compare per 8 bytes where a general deflater hashes every byte;
// the Adler-32 of a byte run is summed in closed form.
class RunDeflater {
public:
    explicit RunDeflater(std::vector<uint8_t>& out) : out_(out) {
        out_.push_back(0x78);  // deflate with a 32K window
        out_.push_back(0x01);  // no dictionary, the fastest level; the header check
        Put(0b011, 3);         // the last block, fixed codes
    }

    // Appends `n` bytes; `history` says the kHistory bytes before `data` are the stream's.
    void Add(const uint8_t* data, size_t n, bool history) {
        size_t summed = 0;  // the bytes before this are in the Adler-32
        size_t i = 0;
        while (i < n) {
            const size_t limit = n - i;
            size_t run = 0;
            size_t distance = 1;
            if (limit >= 3 && (history || i >= 1) && data[i] == data[i - 1]) {
                run = RunLength(data + i, 1, limit);
            }
            if (limit >= 3 && run < 16 && (history || i >= 4) && data[i] == data[i - 4]) {
                if (const size_t pixels = RunLength(data + i, 4, limit); pixels > run) {
                    run = pixels;
                    distance = 4;
                }
            }
            if (run < 3) {
                const Code& c = kLiterals[data[i]];
                Put(c.bits, c.count);
                ++i;
                continue;
            }
            if (distance == 1) {
                Sum(data + summed, i - summed);
                SumRun(data[i - 1], run);
                summed = i + run;
            }
            for (size_t left = run; left >= 3;) {
                const size_t length = std::min<size_t>(left, 258);
                const Code& c = kLengths[length];
                // Distance codes 0 (1) and 3 (4), five bits each, none extra.
                Put(c.bits | ((distance == 1 ? 0u : Reversed(3, 5)) << c.count), c.count + 5);
                left -= length;
                i += length;
            }
        }
        Sum(data + summed, n - summed);
    }

    void Finish() {
        Put(0, 7);  // the end of the block
        while (used_ > 0) {
            out_.push_back(static_cast<uint8_t>(bits_));
            bits_ >>= 8;
            used_ = used_ > 8 ? used_ - 8 : 0;
        }
        PutBigEndian(out_, (b_ << 16) | a_);
    }

private:
    static constexpr uint32_t kBase = 65521;

    void Put(uint64_t bits, int count) {
        bits_ |= bits << used_;
        used_ += count;
        if (used_ >= 32) {
            const auto word = static_cast<uint32_t>(bits_);
            const uint8_t bytes[4] = {static_cast<uint8_t>(word), static_cast<uint8_t>(word >> 8),
                                      static_cast<uint8_t>(word >> 16),
                                      static_cast<uint8_t>(word >> 24)};
            out_.insert(out_.end(), bytes, bytes + 4);
            bits_ >>= 32;
            used_ -= 32;
        }
    }
    void Sum(const uint8_t* data, size_t n) {
        if (n > 0) {
            const uLong sum = adler32((b_ << 16) | a_, data, static_cast<uInt>(n));
            a_ = static_cast<uint32_t>(sum & 0xffff);
            b_ = static_cast<uint32_t>(sum >> 16);
        }
    }
    // `n` more bytes of `value`: each adds `value` to a, then a to b.
    void SumRun(uint8_t value, size_t n) {
        const uint64_t count = n;
        const uint64_t b = b_ + count % kBase * a_ + value * (count * (count + 1) / 2 % kBase);
        a_ = static_cast<uint32_t>((a_ + count % kBase * value) % kBase);
        b_ = static_cast<uint32_t>(b % kBase);
    }

    std::vector<uint8_t>& out_;
    uint64_t bits_ = 0;
    int used_ = 0;
    uint32_t a_ = 1;
    uint32_t b_ = 0;
};

}  // namespace

std::vector<uint8_t> EncodePng(const Picture& picture) {
    const size_t stride = static_cast<size_t>(std::max(picture.width, 0)) * 4;
    if (picture.rgba.size() != stride * static_cast<size_t>(std::max(picture.height, 0))) {
        return {};
    }
    return EncodePng(picture.rgba.data(), picture.width, picture.height, stride);
}

std::vector<uint8_t> EncodePng(const uint8_t* rgba, int width, int height, size_t pitch) {
    const size_t stride = static_cast<size_t>(width) * 4;
    const auto rows = static_cast<size_t>(height);
    if (width <= 0 || height <= 0 || pitch < stride) {
        return {};
    }
    std::vector<uint8_t> png;
    static constexpr uint8_t kSignature[8] = {0x89, 'P', 'N', 'G', '\r', '\n', 0x1a, '\n'};
    png.insert(png.end(), kSignature, kSignature + 8);
    size_t typeAt = png.size();
    png.insert(png.end(), {'I', 'H', 'D', 'R'});
    PutBigEndian(png, static_cast<uint32_t>(width));
    PutBigEndian(png, static_cast<uint32_t>(height));
    png.insert(png.end(), {8, 6, 0, 0, 0});  // 8 bits, RGBA, deflate, filtered, no interlace
    CloseChunk(png, typeAt);
    typeAt = png.size();
    png.insert(png.end(), {'I', 'D', 'A', 'T'});

    RunDeflater deflater(png);
    // Rows are filtered a band at a time into a buffer that stays in cache, and deflated
    // from there, so no second copy of the whole frame is made. The band keeps the last
    // bytes of the one before it, which its first matches may copy from.
    const size_t bandRows = std::max<size_t>(1, (256 * 1024) / (stride + 1));
    std::vector<uint8_t> band(kHistory + (stride + 1) * std::min(bandRows, rows));
    for (size_t y0 = 0; y0 < rows; y0 += bandRows) {
        const size_t count = std::min(bandRows, rows - y0);
        for (size_t y = y0; y < y0 + count; ++y) {
            uint8_t* to = band.data() + kHistory + (y - y0) * (stride + 1);
            const uint8_t* row = rgba + y * pitch;
            if (y == 0) {
                to[0] = 0;
                std::memcpy(to + 1, row, stride);
                continue;
            }
            // "Up", the difference from the row above: a game frame's flat areas and
            // repeated rows become runs of zeros.
            const uint8_t* above = row - pitch;
            to[0] = 2;
            for (size_t i = 0; i < stride; ++i) {
                to[1 + i] = static_cast<uint8_t>(row[i] - above[i]);
            }
        }
        const size_t length = count * (stride + 1);
        deflater.Add(band.data() + kHistory, length, y0 > 0);
        std::memcpy(band.data(), band.data() + length, kHistory);
    }
    deflater.Finish();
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
    Start([work, paths = std::move(paths), label = std::move(label)] {
        return WriteAll(EncodePng(*work), paths, label);
    });
}

void PngWriter::WriteEncoded(std::vector<uint8_t> png, std::vector<std::string> paths,
                             std::string label) {
    auto work = std::make_shared<std::vector<uint8_t>>(std::move(png));
    Start([work, paths = std::move(paths), label = std::move(label)] {
        return WriteAll(*work, paths, label);
    });
}

bool PngWriter::WriteAll(const std::vector<uint8_t>& png, const std::vector<std::string>& paths,
                         const std::string& label) {
    bool ok = true;
    for (const std::string& path : paths) {
        if (png.empty()) {
            engine::Log::Error("cannot write the screenshot " + path + ": the PNG encoder failed");
            ok = false;
        } else if (WriteFileWhole(path, png)) {
            engine::Log::Info(label + path);
        } else {
            ok = false;
        }
    }
    return ok;
}

void PngWriter::Start(std::function<bool()> job) {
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
