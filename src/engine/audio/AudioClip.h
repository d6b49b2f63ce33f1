#pragma once
// A decoded sound: 16-bit signed samples, channels interleaved, at its own sample rate.
// The back ends convert to the device's format when they first play a clip.

#include <cstdint>
#include <memory>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "engine/core/Outcome.h"

namespace engine {

struct AudioClip {
    std::string name;
    int channels = 0;              // 1 mono, 2 stereo, up to 8
    int frequency = 0;             // samples per second per channel
    std::vector<int16_t> samples;  // frames * channels values

    int64_t frames() const {
        return channels ? static_cast<int64_t>(samples.size()) / channels : 0;
    }
    // Seconds.
    double length() const { return frequency ? static_cast<double>(frames()) / frequency : 0; }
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

}  // namespace engine
