#include "ui/widgets/EventUtil.h"

#include "engine/core/Scene.h"
#include "engine/log/Log.h"
#include "engine/physics/Collider2D.h"
#include "engine/render/SpriteRenderer.h"
#include "engine/ui/EventTrigger.h"
#include "engine/ui/RectTransform.h"
#include "engine/ui/UiSystem.h"

namespace luagame {
namespace {

// A click box over the rectangle the object's sprite is drawn in: in Simple mode the
// sprite's own size, else the renderer's size, placed by its pivot. Without a sprite
// renderer, a unit box on the object's position.
void FitToSprite(engine::BoxCollider2D& box, const engine::GameObject& object) {
    const auto* renderer = object.GetComponent<engine::SpriteRenderer>();
    if (!renderer) {
        return;
    }
    engine::Vector2 size = renderer->size;
    if (renderer->drawMode == engine::SpriteRenderer::DrawMode::Simple) {
        size = {1, 1};
        const auto* ui = object.scene().Service<engine::UiSystem>();
        const engine::SpritePtr sprite = ui ? ui->ResolveSprite(renderer->sprite) : nullptr;
        if (sprite && sprite->pixelsPerUnit > 0) {
            size = {sprite->width / sprite->pixelsPerUnit, sprite->height / sprite->pixelsPerUnit};
        }
    }
    box.size = size;
    box.offset = {(0.5f - renderer->pivot.x) * size.x, (0.5f - renderer->pivot.y) * size.y};
}

}  // namespace

void EventUtil::Start() {
    if (!scene().Service<engine::UiSystem>()) {
        engine::Log::Warning("EventUtil: this scene has no UI system; no pointer event arrives");
    }
}

void EventUtil::AddClickEvent(engine::GameObject& object,
                              std::function<void(engine::BaseEventData&)> action) {
    // A UI element is hit through its graphic; a collider of its own would sit in world
    // space at its canvas coordinates.
    if (!object.GetComponent<engine::Collider2D>() &&
        !object.GetComponent<engine::RectTransform>()) {
        auto& box = object.AddComponent<engine::BoxCollider2D>();
        box.queriesOnly = true;
        FitToSprite(box, object);
    }
    auto* trigger = object.GetComponent<engine::EventTrigger>();
    if (!trigger) {
        trigger = &object.AddComponent<engine::EventTrigger>();
    }
    engine::EventTriggerEntry entry;
    entry.eventID = engine::EventTriggerType::PointerClick;
    if (action) {
        entry.callback.AddListener(std::move(action));
    }
    trigger->triggers.clear();
    trigger->triggers.push_back(std::move(entry));
}

}  // namespace luagame
