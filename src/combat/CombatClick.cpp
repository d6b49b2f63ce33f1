/*
 * A tap becomes one OnClick on the panel manager with this area's direction, or nothing without a
 * manager.
 */
#include "combat/CombatClick.h"

#include "combat/CombatPanelManager.h"

namespace combat {

void CombatClick::OnPointerClick(engine::PointerEventData&) {
    if (CombatPanelManager* hud = combatManager.Get()) {
        hud->OnClick(direction);
    }
}

}  // namespace combat
