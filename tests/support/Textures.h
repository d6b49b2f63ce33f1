#pragma once
// Small textures whose texels tell where each part of a picture came from.

#include <cstdint>
#include <memory>

#include "engine/bundle/Texture.h"

namespace testsupport {

// 4 x 4 texels, rows from the top: red top left, green top right, blue bottom left,
// white bottom right.
inline engine::TexturePtr Quadrants() {
    auto t = std::make_shared<engine::Texture>();
    t->name = "quadrants";
    t->width = t->height = 4;
    for (int y = 0; y < 4; ++y) {
        for (int x = 0; x < 4; ++x) {
            const bool left = x < 2, top = y < 2;
            t->rgba.insert(t->rgba.end(), {uint8_t(left == top ? 255 : 0), uint8_t(!left ? 255 : 0),
                                           uint8_t(!top ? 255 : 0), 255});
        }
    }
    return t;
}

}  // namespace testsupport
