#pragma once
// A decoded sound: 16-bit signed samples, channels interleaved, at its own sample rate.
// The back ends convert to the device's format when they first play a clip.

#include <atomic>
#include <cstdint>
#include <memory>
#include <mutex>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "engine/core/Outcome.h"

namespace engine {

struct AudioClip {
    std::string name;
    int channels = 0;   // 1 mono, 2 stereo, up to 8
    int frequency = 0;  // samples per second per channel
    // frames * channels values. Empty in a clip read by ReadAudio until Samples() has
    // decoded it.
    mutable std::vector<int16_t> samples;

    // The samples: decoded first when the clip was read by ReadAudio and not yet played.
    // Safe from any thread.
    const std::vector<int16_t>& Samples() const;

    int64_t frames() const {
        if (undecoded) {
            return undecoded->frames;
        }
        return channels ? static_cast<int64_t>(samples.size()) / channels : 0;
    }
    // Seconds.
    double length() const { return frequency ? static_cast<double>(frames()) / frequency : 0; }

    // The file of a clip read by ReadAudio, until its first Samples().
    struct Undecoded {
        std::mutex mutex;
        std::atomic<bool> done{false};
        std::vector<uint8_t> file;
        int64_t frames = 0;  // from the header: what decoding gives
    };
    std::shared_ptr<Undecoded> undecoded;
};
using AudioClipPtr = std::shared_ptr<const AudioClip>;

// Most samples (all channels) a content file may decode to: ten minutes of 48 kHz
// stereo. Longer sounds are refused, so a damaged file cannot ask for unbounded memory.
constexpr int64_t kMaxClipSamples = int64_t{48000} * 2 * 600;

// RIFF WAVE: PCM of 8, 16, 24 or 32 bits, or 32-bit float. Errors name `name`.
Outcome<AudioClipPtr> DecodeWav(std::span<const uint8_t> bytes, std::string_view name);
// Ogg Vorbis. Errors name `name`.
Outcome<AudioClipPtr> DecodeOgg(std::span<const uint8_t> bytes, std::string_view name);
// Either, told apart by the file's first bytes.
Outcome<AudioClipPtr> DecodeAudio(std::span<const uint8_t> bytes, std::string_view name);
// As DecodeAudio, but a WAV file's samples are converted at their first use (Samples()):
// its header gives everything else and every error a WAV file can have, so a run that
// plays nothing (the null back end) converts nothing. Ogg Vorbis is decoded at once.
Outcome<AudioClipPtr> ReadAudio(std::vector<uint8_t> bytes, std::string_view name);

}  // namespace engine
