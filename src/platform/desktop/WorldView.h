#pragma once
// What a world camera sees, as a map from world units to the painter's design pixels,
// and how the world's sprites are found by name.

#include <functional>
#include <string>

#include "engine/bundle/Texture.h"
#include "engine/core/Math.h"
#include "engine/render/Camera.h"
#include "platform/desktop/Letterbox.h"

namespace desktop {

struct WorldView {
    const engine::Camera* camera = nullptr;
    // Finds a sprite asset by name; null when none is known.
    std::function<engine::SpritePtr(const std::string&)> findSprite;

    static constexpr float kAspect = kDesignWidth / kDesignHeight;

    // Design pixels (origin top left) of a world point.
    engine::Vector2 ToPainter(engine::Vector3 world) const {
        engine::Vector2 v = camera->WorldToViewportPoint(world, kAspect);
        return {v.x * kDesignWidth, (1 - v.y) * kDesignHeight};
    }
    // Design pixels per world unit.
    float pixelsPerUnit() const {
        return camera->orthographicSize > 0 ? kDesignHeight / (2 * camera->orthographicSize) : 0;
    }
};

}  // namespace desktop
