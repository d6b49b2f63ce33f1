/*
 * Activates the warning display before starting its two animations, and does nothing when
 * warningComp refers to no object.
 */
#include "combat/monsters/MonsterKillBase.h"

#include "combat/monsters/WarningComp.h"
#include "engine/core/GameObject.h"

namespace combat {

void MonsterKillBase::PlayWarningAnim() {
    WarningComp* warning = warningComp.Get();
    if (!warning) {
        return;
    }
    warning->gameObject().SetActive(true);
    warning->PlayBeamAnim();
    warning->PlayWarningAnim();
}

}  // namespace combat
