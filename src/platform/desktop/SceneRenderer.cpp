#include "platform/desktop/SceneRenderer.h"

#include "platform/desktop/Painter.h"
#include "platform/desktop/UiDrawing.h"

namespace desktop {

void SceneRenderer::Draw(engine::Scene& scene, Painter& painter) {
    painter.Begin(background);
    DrawUi(scene, painter);
    painter.End();
}

}  // namespace desktop
