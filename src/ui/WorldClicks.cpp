/*
 * Finds the world object under a screen point so that the event system can send it pointer events.
 * InstallWorldClicks registers a callback that owns the raycaster; Cast maps the point through the
 * cameras in turn and uses FrontKey to choose among overlapping colliders.
 */
#include "ui/WorldClicks.h"

#include <memory>
#include <tuple>

#include "engine/physics/PhysicsWorld.h"
#include "engine/render/DrawList.h"
#include "engine/render/SpriteRenderer.h"

namespace luagame {
namespace {

constexpr int kDefaultQueue = 3000;  // a sprite without a material draws in this queue

// What decides which of two overlapping colliders is in front; larger is nearer the eye.
auto FrontKey(const engine::Collider2D& collider) {
    const engine::GameObject& object = collider.gameObject();
    int queue = kDefaultQueue, layer = 0, order = 0;
    if (const auto* sprite = object.GetComponent<engine::SpriteRenderer>()) {
        queue = sprite->sharedMaterial ? sprite->sharedMaterial->renderQueue : kDefaultQueue;
        layer = sprite->sortingLayer;
        order = sprite->sortingOrder;
    }
    // Tuples compare from left to right, so depth only breaks ties: order 2 at z 5 beats order 1
    // at z -5. Negating z makes the smaller one win.
    return std::make_tuple(queue, layer, order, -object.transform().position().z);
}

}  // namespace

engine::RaycastResult WorldRaycaster::Cast(engine::Vector2 screen, engine::Vector2 screenSize) {
    engine::PhysicsWorld* physics = scene_->Service<engine::PhysicsWorld>();
    // Written as negations so that NaN is refused too, before the divisions below.
    if (!physics || !(screenSize.x > 0) || !(screenSize.y > 0)) {
        return {};
    }
    const engine::Vector2 viewport{screen.x / screenSize.x, screen.y / screenSize.y};
    if (!(viewport.x >= 0 && viewport.x <= 1 && viewport.y >= 0 && viewport.y <= 1)) {
        return {};
    }
    const float aspect = screenSize.x / screenSize.y;
    engine::CollectCameras(*scene_, cameras_);
    // Runs from the last collected camera to the first; the first camera with a hit ends the
    // search.
    for (size_t i = cameras_.size(); i-- > 0;) {
        const engine::Vector2 point = cameras_[i]->ViewportToWorldPoint(viewport, aspect);
        physics->OverlapPoint(point, hits_);
        const engine::Collider2D* front = nullptr;
        for (const engine::Collider2D* hit : hits_) {
            if (!front || FrontKey(*hit) > FrontKey(*front)) {
                front = hit;
            }
        }
        if (!front) {
            continue;
        }
        engine::GameObject& object = front->gameObject();
        engine::RaycastResult result;
        result.gameObject = engine::Ref<engine::GameObject>(object);
        result.screenPosition = screen;
        result.worldPosition = {point.x, point.y, object.transform().position().z};
        return result;
    }
    return {};
}

void InstallWorldClicks(engine::Scene& scene, engine::UiSystem& ui) {
    auto caster = std::make_shared<WorldRaycaster>(scene);
    // The screen size is read on each call, so a resize is followed.
    ui.eventSystem().SetWorldRaycaster(
        [caster, &ui](engine::Vector2 screen) { return caster->Cast(screen, ui.screenSize()); });
}

}  // namespace luagame
