#pragma once
// World sprites: simple (the sprite's own size), tiled (repeated to fill the size, the
// last tiles cut) or sliced (stretched to the size), mirrored by flips and negative
// scales, tinted by their colour.

namespace engine {
class SpriteRenderer;
}

namespace desktop {

class Painter;
struct WorldView;

void DrawSprite(const engine::SpriteRenderer& sprite, const WorldView& view, Painter& painter);

}  // namespace desktop
