#include "combat/CombatClick.h"

#include "combat/FightParts.h"
#include "engine/core/Object.h"

namespace combat {

void CombatClick::OnPointerClick(engine::PointerEventData&) {
    // Through the HUD's face: the HUD's own class stands above the tap areas.
    if (auto* hud = dynamic_cast<FightHud*>(engine::ObjectTable::Resolve(combatManager.Id()))) {
        hud->OnClick(direction);
    }
}

}  // namespace combat
