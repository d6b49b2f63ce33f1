#pragma once
// Where the 1080 x 1920 design sits in a window's pixels: scaled to fit whole, centred,
// with bars on the sides that do not match the design's shape.

#include "engine/core/Math.h"

namespace desktop {

constexpr float kDesignWidth = 1080;
constexpr float kDesignHeight = 1920;

struct Letterbox {
    float scale = 1;    // output pixels per design pixel
    float offsetX = 0;  // output pixels left of the design
    float offsetY = 0;  // output pixels above the design

    // Fits the design into an output of this many pixels.
    static Letterbox Fit(int outputWidth, int outputHeight);

    // A design point (origin top left, y down) in output pixels.
    engine::Vector2 ToOutput(engine::Vector2 design) const {
        return {design.x * scale + offsetX, design.y * scale + offsetY};
    }
    // An output pixel position (origin top left) as the engine's screen point: design
    // pixels, origin bottom left. Points on the bars fall outside 0..1080 x 0..1920.
    engine::Vector2 ToEngineScreen(float outputX, float outputY) const;
};

}  // namespace desktop
