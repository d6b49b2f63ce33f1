#pragma once
// The UI canvas pass: images and texts in hierarchy order (a later sibling draws over an
// earlier one), faded by their canvas groups.

namespace engine {
class Scene;
}

namespace desktop {

class Painter;

void DrawUi(engine::Scene& scene, Painter& painter);

}  // namespace desktop
