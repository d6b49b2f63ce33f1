/*
 * Converts between viewport fractions and world units by scaling offsets from the camera's
 * position with the half extents; z and rotation play no part.
 */
#include "engine/render/Camera.h"

#include "engine/core/Transform.h"

namespace engine {

Vector2 Camera::HalfExtents(float aspect) const {
    return {orthographicSize * aspect, orthographicSize};
}

Vector2 Camera::ViewportToWorldPoint(Vector2 viewport, float aspect) const {
    Vector3 p = transform().position();
    Vector2 half = HalfExtents(aspect);
    return {p.x + (viewport.x * 2 - 1) * half.x, p.y + (viewport.y * 2 - 1) * half.y};
}

Vector2 Camera::WorldToViewportPoint(Vector3 world, float aspect) const {
    Vector3 p = transform().position();
    Vector2 half = HalfExtents(aspect);
    // A zero extent would divide by zero, so every point then maps to the centre.
    if (half.x == 0 || half.y == 0) {
        return {0.5f, 0.5f};
    }
    return {((world.x - p.x) / half.x + 1) / 2, ((world.y - p.y) / half.y + 1) / 2};
}

}  // namespace engine
