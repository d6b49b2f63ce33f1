/*
 * Builds the mesh of a sprite-textured rectangle, whole, cut along one axis or as a radial fan,
 * and the key by which the canvas pass decides to rebuild it. Each sprite slot pairs a name with a
 * pointer; setting a new name drops the pointer until a later lookup. The key reads the revision
 * counter and not the slots, so a slot change that skipped the counter would leave the old mesh in
 * place.
 */
#include "engine/ui/Image.h"

#include <algorithm>
#include <cmath>
#include <cstring>

namespace engine {
namespace {

uint64_t Mix(uint64_t h, uint64_t v) {
    return (h ^ v) * 0x100000001b3ull;
}

// A point on the border of `r` at `degrees` clockwise from straight up, seen from the centre.
Vector2 BorderPoint(const Rect& r, float degrees) {
    float a = degrees * 3.14159265358979f / 180.0f;
    float dx = std::sin(a), dy = std::cos(a);
    float hw = r.width * 0.5f, hh = r.height * 0.5f;
    // A direction along one axis never meets the other pair of edges, so a huge distance replaces
    // the division by zero. At 90 degrees in a 100 by 50 rectangle, tx is 50 and wins.
    float tx = std::fabs(dx) > 1e-6f ? hw / std::fabs(dx) : 1e30f;
    float ty = std::fabs(dy) > 1e-6f ? hh / std::fabs(dy) : 1e30f;
    float t = std::min(tx, ty);
    Vector2 c = r.center();
    return {c.x + dx * t, c.y + dy * t};
}

Vector2 UvAt(const Rect& r, Vector2 p, Vector2 uvMin, Vector2 uvMax) {
    float u = r.width > 0 ? (p.x - r.x) / r.width : 0;
    float v = r.height > 0 ? (p.y - r.y) / r.height : 0;
    return {uvMin.x + (uvMax.x - uvMin.x) * u, uvMin.y + (uvMax.y - uvMin.y) * v};
}

}  // namespace

void Image::SpriteSlot::Set(SpritePtr s) {
    // Read before the move below empties `s`.
    name = s ? s->name : std::string();
    sprite = std::move(s);
    tried.clear();
}

void Image::SpriteSlot::SetName(std::string n) {
    if (n == name) {
        return;
    }
    name = std::move(n);
    sprite = nullptr;
    tried.clear();
}

void Image::SetFillAmount(float amount) {
    fill_amount_ = amount > 0 ? std::min(amount, 1.0f) : 0.0f;
}

const Sprite* Image::activeSprite() const {
    // Decided by name: an override still waiting for its lookup gives null, not the sprite
    // underneath.
    if (!override_.name.empty()) {
        return override_.sprite.get();
    }
    return sprite_.sprite.get();
}

uint64_t Image::MeshKey() const {
    uint32_t fill;
    std::memcpy(&fill, &fill_amount_, sizeof fill);
    uint64_t h = 0xcbf29ce484222325ull;
    h = Mix(h, revision_);  // the sprites
    // A whole image ignores the amount, so changing it then causes no rebuild; clamped amounts
    // never have these bits.
    h = Mix(h, filled ? fill : 0xffffffffu);
    h = Mix(h, static_cast<uint64_t>(fillMethod));
    return h;
}

void Image::OnPopulateMesh(UiMesh& mesh, const Rect& rect) const {
    const Sprite* s = activeSprite();
    Vector2 uvMin = s ? s->uvMin() : Vector2{0, 0};
    Vector2 uvMax = s ? s->uvMax() : Vector2{1, 1};
    Color color = GetColor();
    if (!filled || fill_amount_ >= 1) {
        mesh.AddQuad(rect, uvMin, uvMax, color);
        return;
    }
    if (fill_amount_ <= 0) {
        return;
    }
    if (fillMethod == FillMethod::Horizontal || fillMethod == FillMethod::Vertical) {
        Rect cut = rect;
        Vector2 cutUv = uvMax;
        if (fillMethod == FillMethod::Horizontal) {
            cut.width *= fill_amount_;
            cutUv.x = uvMin.x + (uvMax.x - uvMin.x) * fill_amount_;
        } else {
            cut.height *= fill_amount_;
            cutUv.y = uvMin.y + (uvMax.y - uvMin.y) * fill_amount_;
        }
        mesh.AddQuad(cut, uvMin, cutUv, color);
        return;
    }
    // Radial: the centre, then border points clockwise from the top to the fill's end,
    // with every corner passed on the way.
    auto base = static_cast<uint16_t>(mesh.vertices.size());
    Vector2 c = rect.center();
    mesh.vertices.push_back({c, UvAt(rect, c, uvMin, uvMax), color});
    float end = fill_amount_ * 360.0f;
    mesh.vertices.push_back(
        {BorderPoint(rect, 0), UvAt(rect, BorderPoint(rect, 0), uvMin, uvMax), color});
    float corners[4];
    // Clockwise angle from the top to the upper right corner; 100 by 50 gives corners at about 63,
    // 117, 243 and 297 degrees. At half fill, end is 180, so two corners are passed and five
    // vertices make three triangles.
    float cornerAngle = std::atan2(rect.width, rect.height) * 180.0f / 3.14159265358979f;
    corners[0] = cornerAngle;
    corners[1] = 180 - cornerAngle;
    corners[2] = 180 + cornerAngle;
    corners[3] = 360 - cornerAngle;
    for (float corner : corners) {
        // Strict, as a corner exactly at the end is added below as the last point.
        if (corner < end) {
            Vector2 p = BorderPoint(rect, corner);
            mesh.vertices.push_back({p, UvAt(rect, p, uvMin, uvMax), color});
        }
    }
    Vector2 last = BorderPoint(rect, end);
    mesh.vertices.push_back({last, UvAt(rect, last, uvMin, uvMax), color});
    for (size_t i = base + 1u; i + 1 < mesh.vertices.size(); ++i) {
        mesh.indices.push_back(base);
        mesh.indices.push_back(static_cast<uint16_t>(i));
        mesh.indices.push_back(static_cast<uint16_t>(i + 1));
    }
}

}  // namespace engine
