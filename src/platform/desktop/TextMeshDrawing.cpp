#include "platform/desktop/TextMeshDrawing.h"

#include <SDL_ttf.h>

#include <algorithm>
#include <cmath>

#include "engine/core/GameObject.h"
#include "engine/render/TextMesh.h"
#include "platform/desktop/Painter.h"
#include "platform/desktop/WorldView.h"

namespace desktop {

void DrawTextMesh(const engine::TextMesh& tm, const WorldView& view, Painter& painter) {
    if (tm.text.empty() || tm.color.a <= 0 || tm.fontSize <= 0) {
        return;
    }
    TTF_Font* font = painter.texts().fonts().At(tm.fontSize);
    if (!font) {
        return;
    }
    const engine::Transform& t = tm.transform();
    engine::Vector3 scale = t.lossyScale();
    // One line is characterSize units high at fontSize: rasterise at the pixel size
    // that line has on the output.
    float lineUnits = tm.characterSize * std::fabs(scale.y);
    float linePixels = lineUnits * view.pixelsPerUnit() * painter.letterbox().scale;
    int skip = std::max(1, TTF_FontLineSkip(font));
    int pixelSize = static_cast<int>(std::lround(tm.fontSize * linePixels / skip));
    if (pixelSize < 1) {
        return;
    }
    int align = static_cast<int>(tm.alignment);  // left, centre, right as the cache counts
    TextTexture tex = painter.texts().Get(tm.text, pixelSize, 0, align);
    if (!tex.texture) {
        return;
    }
    // The box in design pixels, its anchor point at the object's position.
    float w = tex.width / painter.letterbox().scale, h = tex.height / painter.letterbox().scale;
    engine::Vector2 anchor = tm.AnchorPoint();
    engine::Vector2 origin = view.ToPainter(t.position());
    float left = -anchor.x * w, top = -(1 - anchor.y) * h;
    // Turned with the object (degrees counter-clockwise; the painter's y points down).
    float r = -t.rotation() * 3.14159265f / 180;
    float cs = std::cos(r), sn = std::sin(r);
    auto at = [&](float x, float y) {
        return engine::Vector2{origin.x + x * cs - y * sn, origin.y + x * sn + y * cs};
    };
    auto quadAt = [&](float dx, float dy) {
        return Quad{{at(left + dx, top + dy), at(left + w + dx, top + dy),
                     at(left + w + dx, top + h + dy), at(left + dx, top + h + dy)}};
    };
    const float rim = tm.outlineWidth * std::fabs(scale.y) * view.pixelsPerUnit();
    if (rim > 0 && tm.outlineColor.a > 0) {
        // The glyphs drawn in the rim's colour around the text, then the text over them.
        engine::Color c = tm.outlineColor;
        c.a *= tm.color.a;
        constexpr float kDiagonal = 0.7071f;
        const float steps[8][2] = {{1, 0},
                                   {-1, 0},
                                   {0, 1},
                                   {0, -1},
                                   {kDiagonal, kDiagonal},
                                   {-kDiagonal, kDiagonal},
                                   {kDiagonal, -kDiagonal},
                                   {-kDiagonal, -kDiagonal}};
        for (const auto& s : steps) {
            painter.DrawQuad(tex.texture, quadAt(s[0] * rim, s[1] * rim), {}, c);
        }
    }
    painter.DrawQuad(tex.texture, quadAt(0, 0), {}, tm.color);
}

}  // namespace desktop
