#pragma once
// Pointer events for world objects (sprites and the like, not UI elements): where no UI
// element takes the pointer, a ray from the world cameras at the pointer finds the front
// collider there, and the event system sends its events to that collider's object. The
// cameras are orthographic, so the ray is a point of the world.

#include <vector>

#include "engine/core/Math.h"
#include "engine/core/Scene.h"
#include "engine/physics/Collider2D.h"
#include "engine/render/Camera.h"
#include "engine/ui/EventData.h"
#include "engine/ui/UiSystem.h"

namespace luagame {

class WorldRaycaster {
public:
    // `scene` must outlive the caster; its physics world and cameras are looked up at
    // each cast, so either may come and go.
    explicit WorldRaycaster(engine::Scene& scene) : scene_(&scene) {}

    // The front collider's object under `screen` (pixels, origin lower left, on a screen
    // of `screenSize`), through the front camera first. Within one camera the front
    // collider is the one drawn on top: the higher render queue, sorting layer and order
    // of a sprite on its object, then the nearer (smaller) z; among equals the first
    // the physics world lists.
    engine::RaycastResult Cast(engine::Vector2 screen, engine::Vector2 screenSize);

private:
    engine::Scene* scene_;
    // Reused by each cast.
    std::vector<engine::Camera*> cameras_;
    std::vector<engine::Collider2D*> hits_;
};

// Lets pointer events of `ui` reach world objects.
void InstallWorldClicks(engine::Scene& scene, engine::UiSystem& ui);

}  // namespace luagame
