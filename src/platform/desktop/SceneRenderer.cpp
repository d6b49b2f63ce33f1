/*
 * Runs one frame in a fixed order: Prepare comes before Begin because the world's background, if
 * any, is the clear colour, and the UI goes last, covering the world.
 */
#include "platform/desktop/SceneRenderer.h"

#include "engine/core/Scene.h"
#include "engine/ui/UiSystem.h"
#include "platform/desktop/Painter.h"
#include "platform/desktop/UiDrawing.h"

namespace desktop {

void SceneRenderer::Draw(engine::Scene& scene, Painter& painter) {
    bool world = world_.Prepare(scene);
    painter.Begin(world ? world_.background() : background);
    if (world) {
        world_.Draw(painter);
    }
    if (auto* ui = scene.Service<engine::UiSystem>()) {
        DrawUi(*ui, painter);
    }
    painter.End();
}

}  // namespace desktop
