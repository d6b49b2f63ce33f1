#include "platform/desktop/UiDrawing.h"

#include <cmath>

#include "engine/ui/Image.h"
#include "engine/ui/Text.h"
#include "engine/ui/UiSystem.h"
#include "platform/desktop/Painter.h"

namespace desktop {
namespace {

// The UI's screen pixels (origin bottom left) in the painter's design pixels (top left).
engine::Vector2 ToPainter(engine::Vector2 screen) {
    return {screen.x, kDesignHeight - screen.y};
}

engine::Color Faded(engine::Color c, float alpha) {
    c.a *= alpha;
    return c;
}

void DrawImage(const engine::UiDrawItem& item, const engine::Image& image, Painter& painter) {
    const engine::UiMesh& mesh = image.mesh();
    if (mesh.vertices.empty() || item.color.a <= 0) {
        return;
    }
    SDL_Texture* texture = nullptr;
    if (const engine::Sprite* sprite = image.activeSprite()) {
        texture = painter.textures().Get(sprite->texture);
    }
    painter.MeshBegin();
    for (const engine::UiVertex& v : mesh.vertices) {
        engine::Vector2 screen = item.toCanvas.Apply(v.position) * item.scaleFactor;
        painter.MeshVertex(ToPainter(screen), {v.uv.x, 1 - v.uv.y}, Faded(v.color, item.alpha));
    }
    painter.MeshDraw(texture, mesh.indices);
}

// Where a text of `size` sits along one side of its rectangle: 0 start, 1 middle, 2 end.
float Place(int where, float start, float room, float size) {
    return start + (room - size) * 0.5f * static_cast<float>(where);
}

void DrawText(const engine::UiDrawItem& item, const engine::Text& text, Painter& painter) {
    if (text.text().empty() || item.color.a <= 0) {
        return;
    }
    // Screen pixels per local unit: the canvas's scale and the element's own (a pop-in
    // tween scales its texts with it).
    const engine::Affine2& m = item.toCanvas;
    float local = std::sqrt(std::fabs(m.a * m.d - m.b * m.c)) * item.scaleFactor;
    float toOutput = local * painter.letterbox().scale;
    if (toOutput <= 0) {
        return;
    }
    int pixelSize = std::max(1, static_cast<int>(std::lround(text.fontSize * toOutput)));
    int wrap = static_cast<int>(std::lround(item.rect.width * toOutput));
    int anchor = static_cast<int>(text.alignment);
    int column = anchor % 3;   // left, centre, right
    int row = 2 - anchor / 3;  // upper, middle, lower counted from the bottom
    TextTexture t = painter.texts().Get(text.text(), pixelSize, std::max(wrap, 1), column);
    if (!t.texture) {
        return;
    }
    float w = t.width / toOutput, h = t.height / toOutput;
    float x = Place(column, item.rect.x, item.rect.width, w);
    float y = Place(row, item.rect.y, item.rect.height, h);
    // Corners in local space (y up): top left, top right, bottom right, bottom left.
    const engine::Vector2 corners[4] = {{x, y + h}, {x + w, y + h}, {x + w, y}, {x, y}};
    Quad quad;
    for (int i = 0; i < 4; ++i) {
        quad.corners[i] = ToPainter(m.Apply(corners[i]) * item.scaleFactor);
    }
    painter.DrawQuad(t.texture, quad, {}, item.color);
}

void DrawLabels(const engine::ImmediateGui& gui, Painter& painter) {
    for (const engine::GuiLabel& label : gui.labels()) {
        // Label rectangles are screen pixels from the top left already.
        if (label.style.background) {
            painter.FillQuad(
                Quad::FromRect(label.rect.x, label.rect.y, label.rect.width, label.rect.height),
                label.style.backgroundColor);
        }
        TextStyle style;
        style.fontSize = label.style.fontSize;
        style.color = label.style.textColor;
        style.horizontal = label.style.centered ? TextAlign::Center : TextAlign::Start;
        style.vertical = label.style.centered ? TextAlign::Center : TextAlign::Start;
        painter.DrawText(label.text, style, label.rect.x, label.rect.y, label.rect.width,
                         label.rect.height);
    }
}

}  // namespace

void DrawUi(engine::UiSystem& ui, Painter& painter) {
    if (ui.stale()) {
        ui.Refresh();
    }
    for (const engine::UiDrawItem& item : ui.drawList()) {
        if (auto* image = dynamic_cast<const engine::Image*>(item.graphic)) {
            DrawImage(item, *image, painter);
        } else if (auto* text = dynamic_cast<const engine::Text*>(item.graphic)) {
            DrawText(item, *text, painter);
        }
    }
    DrawLabels(ui.gui(), painter);
}

}  // namespace desktop
