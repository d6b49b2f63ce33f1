/*
 * Runs a timed attack in two stages. Start plays the warning and sets the countdown, Update counts
 * it down and calls BeginAttack, and the callback at the end of the fall destroys the attack.
 * CDTimer and IsAttacking carry the state between frames.
 */
#include "combat/monsters/Monster2Kill.h"

#include "combat/CombatServices.h"
#include "combat/SkillUses.h"
#include "combat/monsters/MonsterManager.h"
#include "combat/monsters/WarningComp.h"
#include "engine/core/GameObject.h"
#include "engine/core/Scene.h"
#include "engine/core/Transform.h"

namespace combat {

void Monster2Kill::Awake() {
    if (WarningComp* warning = warningComp.Get()) {
        warning->Prepare();
    }
}

void Monster2Kill::Start() {
    PlayWarningAnim();
    CDTimer = kWarningSeconds;
}

void Monster2Kill::Update() {
    CDTimer -= scene().time().deltaTime;
    // CDTimer stays below zero from here on, so IsAttacking is what stops a second fall on the
    // next frame.
    if (CDTimer <= 0 && !IsAttacking) {
        BeginAttack();
        IsAttacking = true;
    }
}

void Monster2Kill::BeginAttack() {
    // The sign goes; the beam plays on and goes with the attack.
    if (WarningComp* warning = warningComp.Get()) {
        warning->CloseWarningAnim();
    }
    engine::Transform* falling = transAttackObject.Get();
    CombatServices* services = CombatServices::Of(*this);
    if (!falling || !services || !services->tweens()) {
        // Nothing can fall: the attack ends here.
        scene().Destroy(gameObject());
        return;
    }
    services->skillUses.falls += 1;
    falling->gameObject().SetActive(true);
    // The position is local, so the object drops from 15 to 0, the height of its parent's origin.
    falling->SetLocalPosition({0, kFallHeight, 0});
    // The callback runs after the fall, when the attack may already be gone, so it goes through a
    // Ref and checks it.
    engine::Ref<Monster2Kill> self = this;
    services->tweens()
        ->LocalMoveY(*falling, 0, kFallSeconds)
        .OnComplete(
            [self] {
                Monster2Kill* attack = self.Get();
                if (!attack) {
                    return;
                }
                if (MonsterManager* monsters = CombatServices::MonstersOf(*attack)) {
                    monsters->RemovePlayerBeAttState(&attack->gameObject());
                }
                if (engine::Transform* object = attack->transAttackObject.Get()) {
                    object->gameObject().SetActive(false);
                }
                attack->scene().Destroy(attack->gameObject());
            },
            this);
}

}  // namespace combat
