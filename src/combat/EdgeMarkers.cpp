#include "combat/EdgeMarkers.h"

#include <string>

#include "combat/CombatServices.h"
#include "combat/RoleBase.h"
#include "combat/monsters/MonsterManager.h"

namespace combat {
namespace {

// The fight is drawn at the design's shape whatever the window (bars fill the rest).
constexpr float kAspect = 1080.0f / 1920.0f;
// A monster counts as out of view once its middle is this near the edge: half of it is
// then cut off, too little to see what it is.
constexpr float kEdgeMargin = 0.3f;

// Only a changed count is written, so a still frame allocates nothing.
void Show(engine::GameObject* marker, engine::Text* count, int n, int& shown) {
    if (n == shown) {
        return;
    }
    shown = n;
    if (marker) {
        marker->SetActive(n > 0);
    }
    if (count && n > 0) {
        count->SetText(std::to_string(n));
    }
}

}  // namespace

void EdgeMarkers::LateUpdate() {
    const engine::Camera* view = camera.Get();
    MonsterManager* manager = monsterManager.Get();
    if (!manager) {
        manager = CombatServices::MonstersOf(*this);
    }
    int left = 0, right = 0;
    if (view && manager) {
        const float centre = view->transform().position().x;
        const float half = view->HalfExtents(kAspect).x - kEdgeMargin;
        for (const RoleBase* role : manager->Resolved()) {
            if (!role || role->HP <= 0) {
                continue;
            }
            const float x = role->transform().position().x;
            left += x < centre - half ? 1 : 0;
            right += x > centre + half ? 1 : 0;
        }
    }
    Show(leftMarker.Get(), leftCount.Get(), left, shown_left_);
    Show(rightMarker.Get(), rightCount.Get(), right, shown_right_);
}

}  // namespace combat
