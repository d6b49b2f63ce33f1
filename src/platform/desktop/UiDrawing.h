#pragma once
// The UI canvas pass: the UI system's draw list in order (later items on top): images
// by their meshes (fill, override sprite and skewed shapes are already in the mesh),
// texts laid out in their rectangles, every colour faded by its canvas groups; then the
// immediate-mode labels over everything.

namespace engine {
class UiSystem;
}

namespace desktop {

class Painter;

void DrawUi(engine::UiSystem& ui, Painter& painter);

}  // namespace desktop
