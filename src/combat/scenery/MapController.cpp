/*
 * Keeps three panels under a moving x by recycling them. Start finds them by name, UpdateMap turns
 * x into a panel index, and a change of index makes AddMap rotate mapList and move one panel to
 * the other end.
 */
#include "combat/scenery/MapController.h"

#include <cmath>

#include "engine/core/GameObject.h"

namespace combat {

int MapController::PanelIndex(float x, float width) {
    const float sign = x > 0 ? 1.0f : (x < 0 ? -1.0f : 0.0f);
    // Adding half a width puts the borders midway between centres: with width 19.63, x = 9 gives
    // 0, x = 10 gives 1 and x = -10 gives -1.
    return static_cast<int>(sign * std::floor((std::fabs(x) + width / 2) / width));
}

void MapController::Start() {
    for (size_t i = 0; i < mapList.size(); ++i) {
        mapList[i] = transform().Find("Map" + std::to_string(i + 1));
    }
}

void MapController::UpdateMap(float playerX) {
    const int idx = PanelIndex(playerX, mapWidth);
    if (idx != previousMapIdx) {
        AddMap(idx, idx < previousMapIdx);
    }
    previousMapIdx = idx;
}

void MapController::AddMap(int mapIdx, bool isLeft) {
    engine::Ref<engine::Transform> taken;
    int offset = 0;
    if (isLeft) {
        taken = mapList[2];
        mapList[2] = mapList[1];
        mapList[1] = mapList[0];
        mapList[0] = taken;
        offset = -1;
    } else {
        // Going from panel 0 to 1 takes the panel at -1, renames it "Map2" and places it at x =
        // 39.26.
        taken = mapList[0];
        mapList[0] = mapList[1];
        mapList[1] = mapList[2];
        mapList[2] = taken;
        offset = 1;
    }
    engine::Transform* panel = taken.Get();
    if (!panel) {
        return;  // a panel missing from the scene: the strip has a gap, nothing to move
    }
    panel->gameObject().SetName("Map" + std::to_string(mapIdx + offset));
    panel->SetParent(&transform(), false);
    panel->SetLocalPosition({mapWidth * static_cast<float>(mapIdx + offset), 0, 0});
}

}  // namespace combat
