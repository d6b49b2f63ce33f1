// RIFF WAVE reading. Chunks are walked with every size checked against what is left, so
// a cut or lying file ends in an error, never in a read past the buffer.

#include <algorithm>
#include <cmath>
#include <cstring>

#include "engine/audio/AudioClip.h"

namespace engine {
namespace {

// Builds the value byte by byte, so neither the host's byte order nor the alignment of `p`
// matters. The caller must have four readable bytes: 10 00 00 00 in hex reads as 16.
uint32_t Le32(const uint8_t* p) {
    return uint32_t{p[0]} | uint32_t{p[1]} << 8 | uint32_t{p[2]} << 16 | uint32_t{p[3]} << 24;
}
uint16_t Le16(const uint8_t* p) {
    return static_cast<uint16_t>(p[0] | p[1] << 8);
}

// Turns one sample of any accepted encoding into 16 bits, reading bits / 8 bytes at `p`. ParseWav
// lets only 8, 16, 24 and 32 bits through, so the default case below is 32-bit integer.
int16_t SampleAt(const uint8_t* p, int bits, bool isFloat) {
    if (isFloat) {
        float f;
        uint32_t u = Le32(p);
        std::memcpy(&f, &u, sizeof f);
        // Only NaN differs from itself. It would pass through the clamp, and lround has no defined
        // result for it, so it becomes silence.
        if (!(f == f)) {
            return 0;
        }
        // Clamping first keeps the result in range: 0.5 gives 16384, 3.0 gives 32767 and -1.0
        // gives -32767.
        return static_cast<int16_t>(std::lround(std::clamp(f, -1.0f, 1.0f) * 32767.0f));
    }
    switch (bits) {
        case 8:
            // 8-bit WAV samples are unsigned with silence at 128: 128 becomes 0, 0 becomes -32768
            // and 255 becomes 32512.
            return static_cast<int16_t>((int{p[0]} - 128) << 8);
        case 16:
            return static_cast<int16_t>(Le16(p));
        case 24:
            // Keeps the upper two of the three bytes; the lowest is dropped, not rounded.
            return static_cast<int16_t>(p[1] | p[2] << 8);
        default:
            return static_cast<int16_t>(p[2] | p[3] << 8);
    }
}

// What ParseWav found. `data` points into the parsed buffer, so a layout must not be used after
// that buffer is freed.
struct WavLayout {
    bool isFloat = false;
    int channels = 0, bits = 0;
    uint32_t rate = 0;
    const uint8_t* data = nullptr;
    size_t frames = 0;
};

// Every check of a WAV file; empty when it is good, with `layout` filled in.
std::string ParseWav(std::span<const uint8_t> bytes, std::string_view name, WavLayout& layout) {
    auto fail = [&](const std::string& why) { return std::string(name) + ": " + why; };
    if (bytes.size() < 12 || std::memcmp(bytes.data(), "RIFF", 4) != 0 ||
        std::memcmp(bytes.data() + 8, "WAVE", 4) != 0) {
        return fail("not a WAV file");
    }
    const uint8_t* p = bytes.data() + 12;
    size_t left = bytes.size() - 12;
    bool haveFormat = false, isFloat = false;
    int channels = 0, bits = 0;
    uint32_t rate = 0;
    const uint8_t* data = nullptr;
    size_t dataSize = 0;
    // `p` has `left` unread bytes behind it at the top of each pass. A tail shorter than a chunk
    // header is ignored.
    while (left >= 8) {
        uint32_t size = Le32(p + 4);
        const uint8_t* body = p + 8;
        left -= 8;
        if (std::memcmp(p, "fmt ", 4) == 0) {
            if (size < 16 || size > left) {
                return fail("damaged WAV format chunk");
            }
            uint16_t format = Le16(body);
            channels = Le16(body + 2);
            rate = Le32(body + 4);
            bits = Le16(body + 14);
            isFloat = false;  // a second format chunk replaces the first entirely
            // An extensible format chunk names its real encoding further in. One too short to hold
            // that keeps 0xFFFE and is refused below as unsupported.
            if (format == 0xFFFE && size >= 26) {
                format = Le16(body + 24);  // the sub-format's first two bytes
            }
            if (format == 3 && bits == 32) {
                isFloat = true;
            } else if (format != 1 || (bits != 8 && bits != 16 && bits != 24 && bits != 32)) {
                return fail("unsupported WAV encoding (format " + std::to_string(format) + ", " +
                            std::to_string(bits) + " bits)");
            }
            if (channels < 1 || channels > 8 || rate < 1 || rate > 384000) {
                return fail("WAV file with " + std::to_string(channels) + " channels at " +
                            std::to_string(rate) + " Hz");
            }
            haveFormat = true;
        } else if (std::memcmp(p, "data", 4) == 0) {
            // Some writers leave the size of the last chunk unset; take what is there.
            data = body;
            dataSize = std::min<size_t>(size, left);
            // The walk ends at the first data chunk, so the format chunk has to come before it.
            break;
        }
        // Chunks are padded to an even length: a size of 5 skips 6 bytes.
        size_t skip = size_t{size} + (size & 1);
        if (skip > left) {
            return fail("cut WAV file");
        }
        p = body + skip;
        left -= skip;
    }
    if (!haveFormat) {
        return fail("WAV file without a format chunk before its data");
    }
    if (!data) {
        return fail("WAV file without data");
    }
    // A frame is one sample for each channel. 16-bit stereo has 4-byte frames, so 10 bytes of data
    // make 2 frames and the last 2 bytes are dropped. The format checks above keep the divisor
    // from being zero.
    size_t frameBytes = static_cast<size_t>(channels) * (bits / 8);
    size_t frames = dataSize / frameBytes;
    if (static_cast<int64_t>(frames * channels) > kMaxClipSamples) {
        return fail("WAV file longer than the limit");
    }
    layout = {isFloat, channels, bits, rate, data, frames};
    return {};
}

// Keeps the file's interleaved channel order. The layout's buffer must still be alive.
std::vector<int16_t> ConvertWav(const WavLayout& layout) {
    std::vector<int16_t> samples(layout.frames * layout.channels);
    size_t step = layout.bits / 8;
    for (size_t i = 0; i < samples.size(); ++i) {
        samples[i] = SampleAt(layout.data + i * step, layout.bits, layout.isFloat);
    }
    return samples;
}

// Fills in the description only; the caller adds the samples or the undecoded file.
std::shared_ptr<AudioClip> ClipOf(const WavLayout& layout, std::string_view name) {
    auto clip = std::make_shared<AudioClip>();
    clip->name = std::string(name);
    clip->channels = layout.channels;
    clip->frequency = static_cast<int>(layout.rate);
    return clip;
}

}  // namespace

// Converts at once, so the clip does not refer to `bytes` afterwards.
Outcome<AudioClipPtr> DecodeWav(std::span<const uint8_t> bytes, std::string_view name) {
    WavLayout layout;
    if (std::string error = ParseWav(bytes, name, layout); !error.empty()) {
        return Outcome<AudioClipPtr>::Fail(error);
    }
    auto clip = ClipOf(layout, name);
    clip->samples = ConvertWav(layout);
    return Outcome<AudioClipPtr>::Ok(std::move(clip));
}

// Checks a WAV file now but leaves its conversion to the first Samples() call, keeping the file's
// bytes in the clip until then. Ogg data goes to DecodeOgg straight away.
Outcome<AudioClipPtr> ReadAudio(std::vector<uint8_t> bytes, std::string_view name) {
    if (bytes.size() >= 4 && std::memcmp(bytes.data(), "OggS", 4) == 0) {
        return DecodeOgg(bytes, name);
    }
    WavLayout layout;
    if (std::string error = ParseWav(bytes, name, layout); !error.empty()) {
        return Outcome<AudioClipPtr>::Fail(error);
    }
    auto clip = ClipOf(layout, name);
    clip->undecoded = std::make_shared<AudioClip::Undecoded>();
    clip->undecoded->frames = static_cast<int64_t>(layout.frames);
    // `layout` points into these bytes and is not stored; Samples() parses them again.
    clip->undecoded->file = std::move(bytes);
    return Outcome<AudioClipPtr>::Ok(std::move(clip));
}

// Converts a deferred clip on first use, with one thread doing the work while others wait on the
// mutex. The acquire load pairs with the release store below, so a thread that sees `done` set
// also sees the finished samples without locking.
const std::vector<int16_t>& AudioClip::Samples() const {
    if (!undecoded || undecoded->done.load(std::memory_order_acquire)) {
        return samples;
    }
    std::lock_guard<std::mutex> lock(undecoded->mutex);
    // Another thread may have finished while this one waited for the lock. The mutex already
    // orders the two, so a relaxed load is enough.
    if (!undecoded->done.load(std::memory_order_relaxed)) {
        // Checked whole when read: the layout is found again, the conversion cannot fail.
        WavLayout layout;
        if (ParseWav(undecoded->file, name, layout).empty()) {
            samples = ConvertWav(layout);
        }
        // Swapping with an empty vector gives the memory back, which clear() would not. It must
        // follow the conversion, which reads from this buffer.
        std::vector<uint8_t>().swap(undecoded->file);
        // Stored last: once it is set, other threads read `samples` without the lock.
        undecoded->done.store(true, std::memory_order_release);
    }
    return samples;
}

// Chooses the decoder by the first four bytes, not by the name, which only serves error messages
// here.
Outcome<AudioClipPtr> DecodeAudio(std::span<const uint8_t> bytes, std::string_view name) {
    if (bytes.size() >= 4 && std::memcmp(bytes.data(), "OggS", 4) == 0) {
        return DecodeOgg(bytes, name);
    }
    if (bytes.size() >= 4 && std::memcmp(bytes.data(), "RIFF", 4) == 0) {
        return DecodeWav(bytes, name);
    }
    return Outcome<AudioClipPtr>::Fail(std::string(name) + ": not a WAV or Ogg Vorbis file");
}

}  // namespace engine
