#pragma once
// Decoded images and the sprites cut from them. A texture is RGBA, 8 bits a channel,
// rows from the top, as the desktop renderer uploads it; a sprite is a rectangle of one.

#include <atomic>
#include <cstdint>
#include <memory>
#include <mutex>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "engine/core/Math.h"
#include "engine/core/Outcome.h"

namespace engine {

struct Texture {
    std::string name;
    int width = 0, height = 0;  // pixels
    // width * height * 4 bytes, top row first. Empty in a texture read by ReadPng until
    // Pixels() has decoded it.
    mutable std::vector<uint8_t> rgba;

    // The pixels: rgba, decoded first when the texture was read by ReadPng and not yet
    // drawn. Image data found damaged then leaves them empty (logged once), so nothing
    // is drawn of it. Safe from any thread.
    const std::vector<uint8_t>& Pixels() const;

    // The PNG file of a texture read by ReadPng, until its first Pixels().
    struct Undecoded {
        std::mutex mutex;
        std::atomic<bool> done{false};
        std::vector<uint8_t> png;
    };
    std::shared_ptr<Undecoded> undecoded;
};
using TexturePtr = std::shared_ptr<const Texture>;

// Largest width or height a content image may have (what phone GPUs take); bigger ones
// are refused before any pixel is decoded, so a damaged header cannot ask for gigabytes.
constexpr int kMaxTextureSide = 4096;

// A PNG file as a texture. A damaged or non-PNG file is an error naming `name`.
Outcome<TexturePtr> DecodePng(std::span<const uint8_t> bytes, std::string_view name);

// A PNG file as a texture whose pixels are decoded at their first use (Pixels()): its
// name and size come from the header, so a run that draws nothing decodes nothing. A
// non-PNG file, or one whose header or chunks are damaged, is an error naming `name`.
Outcome<TexturePtr> ReadPng(std::vector<uint8_t> bytes, std::string_view name);

// A rectangle of a texture drawn as one picture.
struct Sprite {
    std::string name;
    TexturePtr texture;  // null: a plain coloured rectangle
    float x = 0, y = 0;  // pixels from the texture's lower left corner
    float width = 0, height = 0;
    Vector2 pivot{0.5f, 0.5f};  // within the rectangle, 0..1
    float pixelsPerUnit = 100;  // world units of a sprite drawn in the scene

    // The whole texture as one sprite of the texture's name.
    static std::shared_ptr<const Sprite> Whole(TexturePtr texture);
    // Texture coordinates (0..1, v up) of the rectangle's corners.
    Vector2 uvMin() const;
    Vector2 uvMax() const;
};
using SpritePtr = std::shared_ptr<const Sprite>;

}  // namespace engine
