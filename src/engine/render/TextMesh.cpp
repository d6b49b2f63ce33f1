/*
 * Turns the anchor's index, counted row by row from the top, into box fractions: 5 gives (1, 0.5).
 */
#include "engine/render/TextMesh.h"

namespace engine {

Vector2 TextMesh::AnchorPoint() const {
    int i = static_cast<int>(anchor);
    float x = static_cast<float>(i % 3) / 2;
    float y = 1 - static_cast<float>(i / 3) / 2;
    return {x, y};
}

}  // namespace engine
