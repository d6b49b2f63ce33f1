// Ogg Vorbis through libvorbisfile, reading from memory.

#include <cstring>

#include <vorbis/vorbisfile.h>

#include "engine/audio/AudioClip.h"

namespace engine {
namespace {

// A read position over bytes it doesn't own. Read and Seek keep `at` between 0 and the size, so
// the subtraction in Read can't wrap.
struct MemoryFile {
    std::span<const uint8_t> bytes;
    size_t at = 0;
};

// Works like fread: it copies whole items only and returns their number. With 10 bytes left, 5
// items of 4 bytes give 2 items and move on by 8; at the end it returns 0.
size_t Read(void* out, size_t size, size_t count, void* source) {
    auto* f = static_cast<MemoryFile*>(source);
    if (size == 0) {
        return 0;
    }
    size_t items = std::min(count, (f->bytes.size() - f->at) / size);
    std::memcpy(out, f->bytes.data() + f->at, items * size);
    f->at += items * size;
    return items;
}

int Seek(void* source, ogg_int64_t offset, int whence) {
    auto* f = static_cast<MemoryFile*>(source);
    ogg_int64_t base = whence == SEEK_SET   ? 0
                       : whence == SEEK_CUR ? static_cast<ogg_int64_t>(f->at)
                                            : static_cast<ogg_int64_t>(f->bytes.size());
    ogg_int64_t to = base + offset;
    // The position just past the last byte is allowed, because libvorbisfile seeks to the end to
    // learn the length.
    if (to < 0 || to > static_cast<ogg_int64_t>(f->bytes.size())) {
        return -1;
    }
    f->at = static_cast<size_t>(to);
    return 0;
}

long Tell(void* source) {
    return static_cast<long>(static_cast<MemoryFile*>(source)->at);
}

// Clears the decoder on every way out of DecodeOgg, but only once opening has succeeded, since a
// failed open leaves nothing for the caller to clear.
struct VorbisFile {
    OggVorbis_File file{};
    bool open = false;
    ~VorbisFile() {
        if (open) {
            ov_clear(&file);
        }
    }
};

}  // namespace

Outcome<AudioClipPtr> DecodeOgg(std::span<const uint8_t> bytes, std::string_view name) {
    auto fail = [&](const std::string& why) {
        return Outcome<AudioClipPtr>::Fail(std::string(name) + ": " + why);
    };
    MemoryFile source{bytes};
    // There is no close callback, as the bytes belong to the caller. `source` is declared before
    // `vf` so that it outlives the decoder reading from it.
    ov_callbacks callbacks{Read, Seek, nullptr, Tell};
    VorbisFile vf;
    if (ov_open_callbacks(&source, &vf.file, nullptr, 0, callbacks) != 0) {
        return fail("not an Ogg Vorbis file, or a damaged one");
    }
    vf.open = true;
    vorbis_info* info = ov_info(&vf.file, -1);
    if (!info || info->channels < 1 || info->channels > 8 || info->rate < 1 ||
        info->rate > 384000) {
        return fail("Ogg Vorbis file with an unsupported channel count or rate");
    }
    auto clip = std::make_shared<AudioClip>();
    clip->name = std::string(name);
    clip->channels = info->channels;
    clip->frequency = static_cast<int>(info->rate);
    // The length the file claims, trusted only as far as the limit and as far as its
    // size could hold (even a low bit rate packs fewer than 32 samples into a byte).
    ogg_int64_t total = ov_pcm_total(&vf.file, -1);
    // This only saves reallocations: when the claim is refused, the vector grows as the samples
    // arrive.
    if (total > 0 && total * clip->channels <= kMaxClipSamples &&
        static_cast<size_t>(total) * clip->channels <= bytes.size() * 32) {
        clip->samples.reserve(static_cast<size_t>(total) * clip->channels);
    }
    char buffer[8192];
    for (;;) {
        int section = 0;
        // The arguments 0, 2, 1 ask for little-endian, 16-bit, signed samples, the form copied
        // into the clip below. The result is a number of bytes, 0 at the end and negative on an
        // error.
        long got = ov_read(&vf.file, buffer, sizeof buffer, 0, 2, 1, &section);
        if (got == 0) {
            break;
        }
        if (got < 0) {
            if (got == OV_HOLE) {
                continue;  // a gap in the data: libvorbisfile resynchronises
            }
            return fail("damaged Ogg Vorbis data");
        }
        vorbis_info* now = ov_info(&vf.file, section);
        // A file may chain several streams, but a clip has one channel count and one rate, so a
        // stream that differs from the first is refused.
        if (!now || now->channels != clip->channels || now->rate != info->rate) {
            return fail("Ogg Vorbis streams of different formats chained in one file");
        }
        // Counts samples over all channels: 4096 bytes of stereo are 2048 samples, or 1024 per
        // channel.
        size_t count = static_cast<size_t>(got) / 2;
        size_t at = clip->samples.size();
        clip->samples.resize(at + count);
        std::memcpy(clip->samples.data() + at, buffer, count * 2);
        // Checked after each block against what was really decoded, so the clip passes the limit
        // by at most one buffer before it is refused.
        if (static_cast<int64_t>(clip->samples.size()) > kMaxClipSamples) {
            return fail("Ogg Vorbis file longer than the limit");
        }
    }
    if (clip->samples.empty()) {
        return fail("Ogg Vorbis file without sound");
    }
    return Outcome<AudioClipPtr>::Ok(std::move(clip));
}

}  // namespace engine
