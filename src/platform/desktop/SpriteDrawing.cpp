#include "platform/desktop/SpriteDrawing.h"

#include <algorithm>
#include <cmath>

#include "engine/core/GameObject.h"
#include "engine/render/SpriteRenderer.h"
#include "platform/desktop/Painter.h"
#include "platform/desktop/WorldView.h"

namespace desktop {
namespace {

// Tiles of a tiled sprite beyond this many a side are not drawn (a mistyped size must
// not stall the frame).
constexpr int kMaxTiles = 64;

}  // namespace

void DrawSprite(const engine::SpriteRenderer& sr, const WorldView& view, Painter& painter) {
    if (sr.color.a <= 0) {
        return;
    }
    engine::SpritePtr sprite = view.findSprite ? view.findSprite(sr.sprite) : nullptr;
    SDL_Texture* texture = sprite ? painter.textures().Get(sprite->texture) : nullptr;
    if (!sr.sprite.empty() && !texture) {
        return;  // a sprite not loaded (yet) shows nothing, not a coloured box
    }
    // The sprite's own size in units, and the size drawn.
    engine::Vector2 own{1, 1};
    if (sprite && sprite->pixelsPerUnit > 0) {
        own = {sprite->width / sprite->pixelsPerUnit, sprite->height / sprite->pixelsPerUnit};
    }
    const bool tiled = sr.drawMode == engine::SpriteRenderer::DrawMode::Tiled && texture;
    engine::Vector2 size = sr.drawMode == engine::SpriteRenderer::DrawMode::Simple ? own : sr.size;
    if (!(size.x > 0) || !(size.y > 0)) {
        return;
    }
    engine::Vector2 uvMin = sprite ? sprite->uvMin() : engine::Vector2{0, 0};
    engine::Vector2 uvMax = sprite ? sprite->uvMax() : engine::Vector2{1, 1};
    const engine::Transform& t = sr.transform();
    const float left = -sr.pivot.x * size.x, bottom = -sr.pivot.y * size.y;
    int tilesX = 1, tilesY = 1;
    engine::Vector2 tile = size;
    if (tiled && own.x > 0 && own.y > 0) {
        tile = own;
        tilesX = std::clamp(static_cast<int>(std::ceil(size.x / own.x - 1e-4f)), 1, kMaxTiles);
        tilesY = std::clamp(static_cast<int>(std::ceil(size.y / own.y - 1e-4f)), 1, kMaxTiles);
    }
    for (int ty = 0; ty < tilesY; ++ty) {
        for (int tx = 0; tx < tilesX; ++tx) {
            // This tile's rectangle in the object's space, the last ones cut to the size.
            float x0 = left + tx * tile.x, y0 = bottom + ty * tile.y;
            float w = std::min(tile.x, left + size.x - x0);
            float h = std::min(tile.y, bottom + size.y - y0);
            float fu = w / tile.x, fv = h / tile.y;
            float u0 = uvMin.x, u1 = uvMin.x + (uvMax.x - uvMin.x) * fu;
            float v0 = uvMin.y, v1 = uvMin.y + (uvMax.y - uvMin.y) * fv;
            if (sr.flipX) {
                std::swap(u0, u1);
            }
            if (sr.flipY) {
                std::swap(v0, v1);
            }
            // Corners top left, top right, bottom right, bottom left; texture v is up.
            const engine::Vector3 local[4] = {
                {x0, y0 + h, 0}, {x0 + w, y0 + h, 0}, {x0 + w, y0, 0}, {x0, y0, 0}};
            const engine::Vector2 uv[4] = {{u0, 1 - v1}, {u1, 1 - v1}, {u1, 1 - v0}, {u0, 1 - v0}};
            painter.MeshBegin();
            for (int i = 0; i < 4; ++i) {
                painter.MeshVertex(view.ToPainter(t.TransformPoint(local[i])), uv[i], sr.color);
            }
            static constexpr uint16_t kQuad[6] = {0, 1, 2, 0, 2, 3};
            painter.MeshDraw(texture, kQuad);
        }
    }
}

}  // namespace desktop
