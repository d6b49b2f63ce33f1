#pragma once
// Draws one frame of the engine's scene through a Painter: the world camera's pass
// (sprites, text meshes, skeleton figures), then the UI canvas over it. It only reads
// the scene; drawing code for each kind of thing lives in its own file.

#include "engine/core/Math.h"
#include "platform/desktop/WorldDrawing.h"

namespace engine {
class Scene;
}

namespace desktop {

class Painter;

class SceneRenderer {
public:
    SceneRenderer() = default;
    explicit SceneRenderer(engine::Color background) : background(background) {}

    // The colour behind everything where no camera clears.
    engine::Color background{0.08f, 0.09f, 0.12f, 1};

    void Draw(engine::Scene& scene, Painter& painter);

private:
    WorldDrawer world_;
};

}  // namespace desktop
