/*
 * Computes the scale and margins that fit the design whole into an output, and maps output pixels
 * back to the engine's y-up screen points.
 */
#include "platform/desktop/Letterbox.h"

#include <algorithm>

namespace desktop {

Letterbox Letterbox::Fit(int outputWidth, int outputHeight) {
    Letterbox box;
    if (outputWidth <= 0 || outputHeight <= 0) {
        return box;
    }
    // An output of 540 x 1200 gives min(0.5, 0.625) = 0.5, so 960 rows are used and offsetY is
    // 120.
    box.scale = std::min(outputWidth / kDesignWidth, outputHeight / kDesignHeight);
    box.offsetX = (outputWidth - kDesignWidth * box.scale) / 2;
    box.offsetY = (outputHeight - kDesignHeight * box.scale) / 2;
    return box;
}

engine::Vector2 Letterbox::ToEngineScreen(float outputX, float outputY) const {
    float x = (outputX - offsetX) / scale;
    float yDown = (outputY - offsetY) / scale;
    return {x, kDesignHeight - yDown};
}

}  // namespace desktop
