#pragma once
// Text placed in the world (a number over a head, a floating damage text). Data only:
// the desktop front end draws it.
//
// What a renderer reads:
// - the object's world transform: position, rotation, lossyScale;
// - `text` (UTF-8; "\n" breaks lines), `fontSize` (the font's pixel size to rasterise
//   at) and `characterSize` (world units of one line's height at fontSize, before the
//   object's scale);
// - `anchor`: which point of the text's box sits on the object's position; `alignment`:
//   how lines of different widths line up within the box;
// - `color`: the text's colour and alpha;
// - `outlineColor`, `outlineWidth`: a rim of that colour around the glyphs, the width in
//   world units before the object's scale (none while the width or the alpha is 0);
// - the draw order: see CollectDrawList (engine/render/DrawList.h).

#include <string>

#include "engine/core/Component.h"
#include "engine/core/Math.h"
#include "engine/tween/ColorTarget.h"
#include "engine/ui/Text.h"

namespace engine {

class TextMesh final : public Component, public ColorTarget {
public:
    // The UI's anchors: the same nine points of a box.
    using Anchor = TextAnchor;
    enum class Alignment { Left, Center, Right };

    const char* TypeName() const override { return "TextMesh"; }
    bool WantsUpdate() const override { return false; }

    Color GetColor() const override { return color; }
    void SetColor(Color c) override { color = c; }

    // The anchor point as fractions of the box, 0..1 from its lower left corner.
    Vector2 AnchorPoint() const;

    std::string text;
    int fontSize = 32;
    float characterSize = 0.25f;
    Anchor anchor = Anchor::MiddleCenter;
    Alignment alignment = Alignment::Center;
    Color color;
    Color outlineColor{0, 0, 0, 0};
    float outlineWidth = 0;
    int sortingLayer = 0;
    int sortingOrder = 0;
};

}  // namespace engine
