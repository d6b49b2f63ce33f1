#include "engine/bundle/Texture.h"

#include <cstring>
#include <limits>

#include "engine/log/Log.h"

// Only the PNG reader is compiled in: content images are PNG, and every other format
// reader would be code that damaged input could reach.
#define STBI_ONLY_PNG
#define STBI_NO_STDIO
#define STBI_NO_HDR
#define STBI_NO_LINEAR
// Equal to kMaxTextureSide; the two limits should change together.
#define STBI_MAX_DIMENSIONS 4096
#define STB_IMAGE_STATIC
#define STB_IMAGE_IMPLEMENTATION
#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Wunused-function"
#pragma GCC diagnostic ignored "-Wmissing-field-initializers"
#pragma GCC diagnostic ignored "-Wsign-compare"
#pragma GCC diagnostic ignored "-Wunused-but-set-variable"
#include <stb/stb_image.h>
#pragma GCC diagnostic pop

namespace engine {
namespace {

constexpr uint8_t kPngSignature[8] = {0x89, 'P', 'N', 'G', '\r', '\n', 0x1a, '\n'};

// The decoder keeps the reason of its last failure and never clears it, and some
// failures (a reserved block type in the image data) give none: cleared before each
// decode, so a reason is always this image's own, and a missing one gets a plain text.
void ClearFailureReason() {
    stbi__g_failure_reason = nullptr;
}

std::string FailureReason() {
    const char* reason = stbi_failure_reason();
    return reason && *reason ? reason : "unreadable image data";
}

// The checks both readers make before any pixel is decoded; the size from the header.
std::string CheckPng(std::span<const uint8_t> bytes, std::string_view name, int& width,
                     int& height) {
    auto fail = [&](const std::string& why) { return std::string(name) + ": " + why; };
    if (bytes.size() < sizeof kPngSignature ||
        std::memcmp(bytes.data(), kPngSignature, sizeof kPngSignature) != 0) {
        return fail("not a PNG image");
    }
    if (bytes.size() > static_cast<size_t>(std::numeric_limits<int>::max())) {
        return fail("PNG image too large");
    }
    auto be32 = [&](size_t at) {
        return uint32_t{bytes[at]} << 24 | uint32_t{bytes[at + 1]} << 16 |
               uint32_t{bytes[at + 2]} << 8 | uint32_t{bytes[at + 3]};
    };
    // Every chunk must fit in the file: the decoder sizes its buffers by what a chunk
    // claims before reading it.
    size_t at = sizeof kPngSignature;
    while (at + 8 <= bytes.size()) {
        size_t length = be32(at);
        if (length > bytes.size() - at - 8 || bytes.size() - at - 8 - length < 4) {
            return fail("damaged PNG image (a chunk is longer than the file)");
        }
        if (std::memcmp(bytes.data() + at + 4, "IEND", 4) == 0) {
            break;
        }
        // No encoder writes one, and the decoder would copy it into a buffer not yet made.
        if (length == 0 && std::memcmp(bytes.data() + at + 4, "IDAT", 4) == 0) {
            return fail("damaged PNG image (an empty image data chunk)");
        }
        at += 12 + length;
    }
    if (at < bytes.size() && at + 8 > bytes.size()) {
        return fail("damaged PNG image (the file ends inside a chunk)");
    }
    // The size from the header first, so an oversized image is named as such.
    if (bytes.size() >= 24 && std::memcmp(bytes.data() + 12, "IHDR", 4) == 0) {
        uint32_t w = be32(16), h = be32(20);
        if (w > kMaxTextureSide || h > kMaxTextureSide) {
            return fail("PNG image of " + std::to_string(w) + " x " + std::to_string(h) +
                        " pixels is over the limit of " + std::to_string(kMaxTextureSide));
        }
    }
    int channels = 0;
    ClearFailureReason();
    if (!stbi_info_from_memory(bytes.data(), static_cast<int>(bytes.size()), &width, &height,
                               &channels)) {
        return fail("damaged PNG image (" + FailureReason() + ")");
    }
    if (width <= 0 || height <= 0 || width > kMaxTextureSide || height > kMaxTextureSide) {
        return fail("PNG image of " + std::to_string(width) + " x " + std::to_string(height) +
                    " pixels is over the limit of " + std::to_string(kMaxTextureSide));
    }
    return {};
}

// The pixels of a checked PNG; empty, with why in `error`, when its image data is damaged.
std::vector<uint8_t> DecodePixels(std::span<const uint8_t> bytes, std::string_view name,
                                  std::string& error) {
    int width = 0, height = 0, channels = 0;
    ClearFailureReason();
    stbi_uc* pixels = stbi_load_from_memory(bytes.data(), static_cast<int>(bytes.size()), &width,
                                            &height, &channels, 4);
    if (!pixels) {
        error = std::string(name) + ": damaged PNG image (" + FailureReason() + ")";
        return {};
    }
    std::vector<uint8_t> rgba(pixels, pixels + static_cast<size_t>(width) * height * 4);
    stbi_image_free(pixels);
    return rgba;
}

}  // namespace

Outcome<TexturePtr> DecodePng(std::span<const uint8_t> bytes, std::string_view name) {
    int width = 0, height = 0;
    if (std::string error = CheckPng(bytes, name, width, height); !error.empty()) {
        return Outcome<TexturePtr>::Fail(error);
    }
    std::string error;
    std::vector<uint8_t> rgba = DecodePixels(bytes, name, error);
    if (!error.empty()) {
        return Outcome<TexturePtr>::Fail(error);
    }
    auto texture = std::make_shared<Texture>();
    texture->name = std::string(name);
    texture->width = width;
    texture->height = height;
    texture->rgba = std::move(rgba);
    return Outcome<TexturePtr>::Ok(std::move(texture));
}

Outcome<TexturePtr> ReadPng(std::vector<uint8_t> bytes, std::string_view name) {
    int width = 0, height = 0;
    if (std::string error = CheckPng(bytes, name, width, height); !error.empty()) {
        return Outcome<TexturePtr>::Fail(error);
    }
    auto texture = std::make_shared<Texture>();
    texture->name = std::string(name);
    texture->width = width;
    texture->height = height;
    texture->undecoded = std::make_shared<Texture::Undecoded>();
    texture->undecoded->png = std::move(bytes);
    return Outcome<TexturePtr>::Ok(std::move(texture));
}

const std::vector<uint8_t>& Texture::Pixels() const {
    if (!undecoded || undecoded->done.load(std::memory_order_acquire)) {
        return rgba;
    }
    std::lock_guard<std::mutex> lock(undecoded->mutex);
    if (!undecoded->done.load(std::memory_order_relaxed)) {
        std::string error;
        rgba = DecodePixels(undecoded->png, name, error);
        if (!error.empty()) {
            Log::Error("cannot draw " + error);
        }
        // The file is not needed once decoded, whatever came of it.
        std::vector<uint8_t>().swap(undecoded->png);
        undecoded->done.store(true, std::memory_order_release);
    }
    return rgba;
}

// A null texture gives a sprite with no name and zero size.
std::shared_ptr<const Sprite> Sprite::Whole(TexturePtr texture) {
    auto sprite = std::make_shared<Sprite>();
    if (texture) {
        sprite->name = texture->name;
        sprite->width = static_cast<float>(texture->width);
        sprite->height = static_cast<float>(texture->height);
    }
    sprite->texture = std::move(texture);
    return sprite;
}

// A sprite at x = 64 in a texture 256 wide starts at u = 0.25. Since y counts from the lower edge,
// v needs no flip here, although the rows are stored from the top.
Vector2 Sprite::uvMin() const {
    if (!texture || texture->width == 0 || texture->height == 0) {
        return {0, 0};
    }
    return {x / texture->width, y / texture->height};
}

// Without a usable texture the corners are 0, 0 and 1, 1, which also avoids dividing by zero.
Vector2 Sprite::uvMax() const {
    if (!texture || texture->width == 0 || texture->height == 0) {
        return {1, 1};
    }
    return {(x + width) / texture->width, (y + height) / texture->height};
}

}  // namespace engine
