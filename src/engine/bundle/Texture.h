#pragma once
// Decoded images and the sprites cut from them. A texture is RGBA, 8 bits a channel,
// rows from the top, as the desktop renderer uploads it; a sprite is a rectangle of one.

#include <cstdint>
#include <memory>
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
    std::vector<uint8_t> rgba;  // width * height * 4 bytes, top row first
};
using TexturePtr = std::shared_ptr<const Texture>;

// Largest width or height a content image may have (what phone GPUs take); bigger ones
// are refused before any pixel is decoded, so a damaged header cannot ask for gigabytes.
constexpr int kMaxTextureSide = 4096;

// A PNG file as a texture. A damaged or non-PNG file is an error naming `name`.
Outcome<TexturePtr> DecodePng(std::span<const uint8_t> bytes, std::string_view name);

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
