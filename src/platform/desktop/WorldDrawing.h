#pragma once
// The world pass: for each world camera in depth order, every sprite, text mesh and
// skeleton figure in the engine's draw order (layer, order, depth, hierarchy).

#include <vector>

#include "engine/render/DrawList.h"
#include "platform/desktop/SkeletonDrawing.h"
#include "platform/desktop/WorldView.h"

namespace engine {
class Scene;
class UiSystem;
}  // namespace engine

namespace desktop {

class Painter;

class WorldDrawer {
public:
    WorldDrawer();

    // Collects the frame's cameras and what they draw; false when there is no camera.
    bool Prepare(engine::Scene& scene);
    // The first camera's clear colour (after Prepare found one).
    engine::Color background() const { return cameras_.front()->backgroundColor; }
    // Draws what Prepare collected.
    void Draw(Painter& painter);

private:
    std::vector<engine::Camera*> cameras_;  // reused, so a frame allocates nothing
    std::vector<engine::DrawItem> items_;
    SkeletonDrawer skeletons_;
    WorldView view_;
    const engine::UiSystem* ui_ = nullptr;  // the scene's, for sprites by name
};

}  // namespace desktop
