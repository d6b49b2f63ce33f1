#pragma once
// A 2D affine transform: x' = a*x + c*y + tx, y' = b*x + d*y + ty. Bones, attachments and
// the skeleton's object are placed with these.

#include <cmath>

#include "engine/core/Math.h"

namespace engine {

struct Affine2D {
    float a = 1, b = 0, c = 0, d = 1, tx = 0, ty = 0;

    // Scale, then rotate (degrees, counter-clockwise), then translate.
    static Affine2D FromTRS(float x, float y, float degrees, float sx, float sy) {
        float r = degrees * 3.14159265358979f / 180;
        float cs = std::cos(r), sn = std::sin(r);
        return {cs * sx, sn * sx, -sn * sy, cs * sy, x, y};
    }
    // This after `inner`: (this * inner)(p) == this(inner(p)).
    Affine2D operator*(const Affine2D& m) const {
        return {a * m.a + c * m.b, b * m.a + d * m.b,        a * m.c + c * m.d,
                b * m.c + d * m.d, a * m.tx + c * m.ty + tx, b * m.tx + d * m.ty + ty};
    }
    Vector2 Apply(Vector2 p) const { return {a * p.x + c * p.y + tx, b * p.x + d * p.y + ty}; }
    // Degrees of the x axis after the transform.
    float Rotation() const { return std::atan2(b, a) * 180 / 3.14159265358979f; }
    // Lengths of the transformed axes; x is negative when the transform mirrors.
    Vector2 Scale() const {
        float det = a * d - b * c;
        float sx = std::sqrt(a * a + b * b);
        return {det < 0 ? -sx : sx, std::sqrt(c * c + d * d)};
    }
};

}  // namespace engine
