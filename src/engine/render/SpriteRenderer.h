#pragma once
// A sprite (or a plain coloured rectangle) on a scene object. Data only: the desktop
// front end draws it.
//
// What a renderer reads:
// - the object's world transform: position, rotation, lossyScale (a negative x scale
//   mirrors, as does flipX);
// - `sprite`: the texture asset's name; empty draws a rectangle of `color` alone;
// - the size: in Simple mode the sprite's own size in units (pixels / its pixels per
//   unit), or 1 x 1 with no sprite; in Tiled and Sliced mode `size`, with the sprite
//   repeated (Tiled) or stretched by its borders (Sliced) to fill it;
// - `pivot`: the point of the rectangle, 0..1 from its lower left corner, that sits on
//   the object's position (0, 0.5 keeps the left edge still while a bar shrinks);
// - `color`: tint and alpha, multiplied with the sprite;
// - `sharedMaterial`: shared with every renderer given the same one; its render queue
//   comes first in the draw order (none: the default queue, 3000);
// - the draw order: see CollectDrawList (engine/render/DrawList.h).

#include <string>

#include "engine/bundle/Material.h"
#include "engine/core/Component.h"
#include "engine/core/Math.h"
#include "engine/tween/ColorTarget.h"

namespace engine {

class SpriteRenderer final : public Component, public ColorTarget {
public:
    enum class DrawMode { Simple, Sliced, Tiled };

    const char* TypeName() const override { return "SpriteRenderer"; }
    bool WantsUpdate() const override { return false; }

    Color GetColor() const override { return color; }
    void SetColor(Color c) override { color = c; }

    std::string sprite;
    Color color;
    DrawMode drawMode = DrawMode::Simple;
    Vector2 size{1, 1};  // units, before the object's scale; Sliced and Tiled only
    Vector2 pivot{0.5f, 0.5f};
    bool flipX = false;
    bool flipY = false;
    int sortingLayer = 0;        // drawn in ascending layer,
    int sortingOrder = 0;        // then ascending order within the layer
    MaterialPtr sharedMaterial;  // set by code; templates leave it empty
};

}  // namespace engine
