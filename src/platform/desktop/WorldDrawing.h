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

    // The clear colour of the first camera, if there is one (call before Draw).
    bool FirstCameraBackground(const engine::Scene& scene, engine::Color& color);
    void Draw(engine::Scene& scene, Painter& painter);

private:
    std::vector<engine::Camera*> cameras_;  // reused, so a frame allocates nothing
    std::vector<engine::DrawItem> items_;
    SkeletonDrawer skeletons_;
    WorldView view_;
    const engine::UiSystem* ui_ = nullptr;  // the scene's, for sprites by name
};

}  // namespace desktop
