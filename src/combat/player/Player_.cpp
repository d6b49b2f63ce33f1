/*
 * Turns a tap straight into a swing or a dodge, and returns a living hero to Idle when an action
 * completes. The combo step survives that return, so another tap on the same side continues the
 * combo.
 */
#include "combat/player/Player_.h"

#include "combat/monsters/MonsterManager.h"

namespace combat {

void Player_::OnOperation(int type) {
    if (IsDie) {
        return;
    }
    MonsterManager* monsters = Manager();
    const float nearX = monsters ? monsters->GetAttMonsterPosX(type == 1) : 0;
    const float farX = monsters ? monsters->GetAttMonsterPosX(type != 1) : 0;
    // A position of 0 counts as no monster; with both sides empty the hero still swings.
    const bool dodge = nearX == 0 && farX != 0;
    if (dodge || type != previousDirection) {
        curAttackIdx = 1;
    }
    if (!dodge) {
        // Step 3 gives 2 + 3 - 1 = 4, which is Attack3.
        currentState = static_cast<CharacterState>(static_cast<int>(CharacterState::Attack1) +
                                                   curAttackIdx - 1);
        AdvanceCombo();
    }
    if (monsters) {
        monsters->MonsterBeAttackList.clear();
        monsters->PlayerAttackDirection = type;
    }
    curDirection = type;
    MovePlayer(type == 1);
    previousDirection = curDirection;
    HandleStateChanged();
}

void Player_::OnActionComplete(const engine::TrackEntry*) {
    if (MonsterManager* monsters = Manager()) {
        monsters->MonsterBeAttackList.clear();
    }
    if (IsDie) {
        return;
    }
    currentState = CharacterState::Idle;
    HandleStateChanged();
}

}  // namespace combat
