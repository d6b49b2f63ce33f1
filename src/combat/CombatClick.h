#pragma once
// One of the two tap areas of the combat screen (left 1, right 2): a click on it is one
// hero operation in that direction.

#include "engine/core/Component.h"
#include "engine/core/Ref.h"
#include "engine/ui/EventHandlers.h"

namespace combat {

class CombatPanelManager;

class CombatClick : public engine::Component, public engine::PointerClickHandler {
public:
    const char* TypeName() const override { return "CombatClick"; }
    bool WantsUpdate() const override { return false; }

    engine::Ref<CombatPanelManager> combatManager;  // where taps go
    int direction = 1;                              // 1 left area, 2 right area

    void OnPointerClick(engine::PointerEventData& data) override;
};

}  // namespace combat
