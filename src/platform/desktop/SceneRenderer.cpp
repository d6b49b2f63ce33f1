#include "platform/desktop/SceneRenderer.h"

#include "engine/core/Scene.h"
#include "engine/ui/UiSystem.h"
#include "platform/desktop/Painter.h"
#include "platform/desktop/UiDrawing.h"

namespace desktop {

void SceneRenderer::Draw(engine::Scene& scene, Painter& painter) {
    engine::Color clear = background;
    world_.FirstCameraBackground(scene, clear);
    painter.Begin(clear);
    world_.Draw(scene, painter);
    if (auto* ui = scene.Service<engine::UiSystem>()) {
        DrawUi(*ui, painter);
    }
    painter.End();
}

}  // namespace desktop
