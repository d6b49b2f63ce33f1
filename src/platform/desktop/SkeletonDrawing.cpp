/*
 * Turns a skeleton figure into one small mesh per visible attachment, drawn in the order the
 * figure lists them, so later ones cover earlier ones. Corners and rim points are laid out around
 * the attachment's own origin, then Point takes each through the posed transform into the world
 * and through the view into the painter's pixels. Circles become triangle fans; boxes and images
 * share one four-cornered path and differ only in texture and coordinates.
 */
#include "platform/desktop/SkeletonDrawing.h"

#include <array>
#include <cmath>

#include "engine/anim/SkeletonAnimation.h"
#include "engine/core/GameObject.h"
#include "platform/desktop/Painter.h"
#include "platform/desktop/WorldView.h"

namespace desktop {
namespace {

constexpr int kCircleSegments = 24;

// A fan around vertex 0 over the rim's vertices 1..kCircleSegments.
constexpr std::array<uint16_t, kCircleSegments * 3> CircleIndices() {
    std::array<uint16_t, kCircleSegments * 3> indices{};
    for (int i = 0; i < kCircleSegments; ++i) {
        indices[i * 3] = 0;
        indices[i * 3 + 1] = static_cast<uint16_t>(1 + i);
        // The modulo closes the rim: for i = 23 it gives 1 + 24 % 24 = 1, the first rim vertex,
        // while a plain i + 2 would give 25, past the last vertex, 24.
        indices[i * 3 + 2] = static_cast<uint16_t>(1 + (i + 1) % kCircleSegments);
    }
    return indices;
}
constexpr std::array<uint16_t, kCircleSegments* 3> kCircle = CircleIndices();
constexpr uint16_t kQuad[6] = {0, 1, 2, 0, 2, 3};

engine::Vector2 Point(const engine::PosedAttachment& p, float x, float y, const WorldView& view) {
    engine::Vector2 world = p.transform.Apply({x, y});
    return view.ToPainter({world.x, world.y, 0});
}

}  // namespace

void SkeletonDrawer::Draw(engine::SkeletonAnimation& figure, const WorldView& view,
                          Painter& painter) {
    figure.CollectWorldDrawList(posed_);
    for (const engine::PosedAttachment& p : posed_) {
        const engine::Attachment& a = *p.attachment;
        if (p.color.a <= 0) {
            continue;
        }
        switch (a.kind) {
            case engine::Attachment::Kind::Circle: {
                painter.MeshBegin();
                painter.MeshVertex(Point(p, 0, 0, view), {0, 0}, p.color);
                for (int i = 0; i < kCircleSegments; ++i) {
                    float angle = 6.2831853f * i / kCircleSegments;
                    painter.MeshVertex(
                        Point(p, a.radius * std::cos(angle), a.radius * std::sin(angle), view),
                        {0, 0}, p.color);
                }
                painter.MeshDraw(nullptr, kCircle);
                break;
            }
            case engine::Attachment::Kind::Box:
            case engine::Attachment::Kind::Image: {
                // Stays null for a box, which makes MeshDraw fill with the vertex colours.
                SDL_Texture* texture = nullptr;
                engine::Vector2 uvMin{0, 0}, uvMax{1, 1};
                if (a.kind == engine::Attachment::Kind::Image) {
                    engine::SpritePtr sprite = view.findSprite ? view.findSprite(a.image) : nullptr;
                    texture = sprite ? painter.textures().Get(sprite->texture) : nullptr;
                    if (!texture) {
                        continue;  // an image not loaded (yet) shows nothing
                    }
                    uvMin = sprite->uvMin();
                    uvMax = sprite->uvMax();
                }
                float hw = a.width / 2, hh = a.height / 2;
                painter.MeshBegin();
                // The attachment's +hh edge takes the picture's top. Sprite v counts from the
                // bottom and the painter's from the top, hence 1 - v: a sprite spanning v 0.75 to
                // 1 gets 0 at its top corners and 0.25 at its bottom ones.
                painter.MeshVertex(Point(p, -hw, hh, view), {uvMin.x, 1 - uvMax.y}, p.color);
                painter.MeshVertex(Point(p, hw, hh, view), {uvMax.x, 1 - uvMax.y}, p.color);
                painter.MeshVertex(Point(p, hw, -hh, view), {uvMax.x, 1 - uvMin.y}, p.color);
                painter.MeshVertex(Point(p, -hw, -hh, view), {uvMin.x, 1 - uvMin.y}, p.color);
                painter.MeshDraw(texture, kQuad);
                break;
            }
        }
    }
}

}  // namespace desktop
