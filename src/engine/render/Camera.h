#pragma once
// A world camera: orthographic, looking down the z axis at its object's position. Data
// only: the desktop front end renders what it sees. A shake is nothing but a change of
// the camera's position.
//
// What a renderer reads: the object's world position (x, y: the centre of the view),
// `orthographicSize` (half the view's height in units; the width follows the screen's
// aspect), `backgroundColor` (the clear colour) and `depth` (cameras render in
// ascending depth, the later over the earlier).

#include "engine/core/Component.h"
#include "engine/core/Math.h"

namespace engine {

class Camera final : public Component {
public:
    const char* TypeName() const override { return "Camera"; }
    bool WantsUpdate() const override { return false; }

    // Viewport (0..1 from the lower left corner of the screen) to world, and back, for a
    // screen of `aspect` = width / height.
    Vector2 ViewportToWorldPoint(Vector2 viewport, float aspect) const;
    Vector2 WorldToViewportPoint(Vector3 world, float aspect) const;
    // Half the view's width and height in units.
    Vector2 HalfExtents(float aspect) const;

    float orthographicSize = 5;
    Color backgroundColor{0, 0, 0, 1};
    int depth = 0;
};

}  // namespace engine
