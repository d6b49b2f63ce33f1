#include "platform/desktop/UiDrawing.h"

#include "engine/core/GameObject.h"
#include "engine/core/Scene.h"
#include "engine/ui/Image.h"
#include "engine/ui/Text.h"
#include "platform/desktop/Painter.h"

namespace desktop {
namespace {

struct Box {
    float x, y, width, height;  // design pixels, origin top left
};

// Objects without a rectangle of their own stand at their world position (design pixels,
// origin bottom left) with a default box around it.
Box BoxOf(const engine::GameObject& object) {
    engine::Vector3 p = object.transform().position();
    engine::Vector3 s = object.transform().lossyScale();
    const float w = 400 * s.x, h = 100 * s.y;
    return {p.x - w / 2, kDesignHeight - p.y - h / 2, w, h};
}

void DrawImage(const engine::Image& image, const Box& box, Painter& painter) {
    float width = box.width;
    float height = box.height;
    float top = box.y;
    if (image.filled) {
        if (image.fillMethod == engine::Image::FillMethod::Vertical) {
            height *= image.fillAmount();
            top += box.height - height;  // fills from the bottom up
        } else {
            width *= image.fillAmount();
        }
    }
    if (width <= 0 || height <= 0) {
        return;
    }
    painter.FillQuad(Quad::FromRect(box.x, top, width, height), image.GetColor());
}

void DrawText(const engine::Text& text, const Box& box, Painter& painter) {
    TextStyle style;
    style.fontSize = text.fontSize;
    style.color = text.GetColor();
    painter.DrawText(text.text(), style, box.x, box.y, box.width, box.height);
}

void DrawObject(const engine::GameObject& object, Painter& painter) {
    if (!object.activeInHierarchy()) {
        return;
    }
    for (const auto& component : object.components()) {
        if (!component->enabled()) {
            continue;
        }
        if (auto* image = dynamic_cast<const engine::Image*>(component.get())) {
            DrawImage(*image, BoxOf(object), painter);
        } else if (auto* text = dynamic_cast<const engine::Text*>(component.get())) {
            DrawText(*text, BoxOf(object), painter);
        }
    }
    for (const engine::GameObject* child : object.children()) {
        DrawObject(*child, painter);
    }
}

}  // namespace

void DrawUi(engine::Scene& scene, Painter& painter) {
    for (const engine::GameObject* root : scene.roots()) {
        DrawObject(*root, painter);
    }
}

}  // namespace desktop
