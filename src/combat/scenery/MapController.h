#pragma once
// The ground under the hero: three equal panels, left neighbour, current and right
// neighbour. When the hero crosses into another panel, the panel on the far side is
// moved over to the near side, so the strip never ends. Positions are local to this
// object, which shares the hero's frame.

#include <array>
#include <string>

#include "engine/core/Component.h"
#include "engine/core/Ref.h"
#include "engine/core/Transform.h"

namespace combat {

class MapController : public engine::Component {
public:
    const char* TypeName() const override { return "MapController"; }
    bool WantsUpdate() const override { return false; }

    // The panel whose centre is nearest to x: sign(x) * floor((|x| + width / 2) / width).
    static int PanelIndex(float x, float width);

    float mapWidth = 19.63f;  // world units: one panel's width and the panel spacing
    int previousMapIdx = 0;   // the panel the hero stood on at the last update
    // Left neighbour, current, right neighbour; the children "Map1" to "Map3" at start.
    std::array<engine::Ref<engine::Transform>, 3> mapList;

    void Start() override;
    // Called by the hero each frame with his local x.
    void UpdateMap(float playerX);
    // Moves one panel next to panel `mapIdx`, to its left when `isLeft`.
    void AddMap(int mapIdx, bool isLeft);
};

}  // namespace combat
