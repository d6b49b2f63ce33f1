#pragma once
// Texts in the world (floating damage numbers, names over heads): rendered at the size
// they appear on screen, their anchor point on the object's position, turned with it.

namespace engine {
class TextMesh;
}

namespace desktop {

class Painter;
struct WorldView;

void DrawTextMesh(const engine::TextMesh& text, const WorldView& view, Painter& painter);

}  // namespace desktop
