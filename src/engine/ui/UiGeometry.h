#pragma once
// Rectangles and 2D affine maps of the UI: a rect transform's rectangle is in its own
// local space (relative to its pivot), and one affine map takes it to canvas space.

#include <algorithm>
#include <cmath>

#include "engine/core/Math.h"

namespace engine {

struct Rect {
    float x = 0, y = 0;           // the lower left corner
    float width = 0, height = 0;  // never negative in a laid-out rect transform

    float xMax() const { return x + width; }
    float yMax() const { return y + height; }
    Vector2 center() const { return {x + width * 0.5f, y + height * 0.5f}; }
    // Edges included, so a point on the border of two elements hits both.
    bool Contains(Vector2 p) const {
        return p.x >= x && p.x <= xMax() && p.y >= y && p.y <= yMax();
    }
    friend bool operator==(const Rect&, const Rect&) = default;
};

// p' = (a c) p + (tx)
//      (b d)     (ty)
struct Affine2 {
    float a = 1, b = 0, c = 0, d = 1, tx = 0, ty = 0;

    Vector2 Apply(Vector2 p) const { return {a * p.x + c * p.y + tx, b * p.x + d * p.y + ty}; }
    // this * other: first `other`, then this.
    Affine2 operator*(const Affine2& o) const {
        return {a * o.a + c * o.b, b * o.a + d * o.b,        a * o.c + c * o.d,
                b * o.c + d * o.d, a * o.tx + c * o.ty + tx, b * o.tx + d * o.ty + ty};
    }
    // False for a map that flattens everything (a zero scale): nothing can be hit then.
    bool Invert(Affine2& out) const {
        float det = a * d - b * c;
        if (std::fabs(det) < 1e-12f) {
            return false;
        }
        float inv = 1.0f / det;
        out = {
            d * inv, -b * inv, -c * inv, a * inv, (c * ty - d * tx) * inv, (b * tx - a * ty) * inv};
        return true;
    }
    static Affine2 Translate(Vector2 t) { return {1, 0, 0, 1, t.x, t.y}; }
    // Scale, then rotate (degrees), then translate: what a Transform does to a point.
    static Affine2 Trs(Vector2 t, float degrees, Vector2 s) {
        float r = degrees * 3.14159265358979323846f / 180.0f;
        float cs = degrees == 0 ? 1 : std::cos(r), sn = degrees == 0 ? 0 : std::sin(r);
        return {cs * s.x, sn * s.x, -sn * s.y, cs * s.y, t.x, t.y};
    }
    friend bool operator==(const Affine2&, const Affine2&) = default;
};

}  // namespace engine
