/*
 * Shows the hint until enough strikes have landed since Start, then hides it, stores the seen flag
 * and disables the component so Update stops; a stored flag skips all this.
 */
#include "combat/FightHint.h"

#include "combat/CombatServices.h"

namespace combat {

void FightHint::Start() {
    CombatServices* services = CombatServices::Of(*this);
    const bool seen = services && services->prefs() && services->prefs()->GetInt(kSeenKey, 0) == 1;
    if (engine::GameObject* object = hint.Get()) {
        object->SetActive(!seen);
    }
    if (seen) {
        SetEnabled(false);
        return;
    }
    // Only strikes after this point count: starting at 5 with hitsToLearn 2, the hint goes at 7.
    hits_at_start_ = services ? services->strikesLanded : 0;
}

void FightHint::Update() {
    const CombatServices* services = CombatServices::Find(scene());
    if (services && services->strikesLanded - hits_at_start_ >= hitsToLearn) {
        Finish();
    }
}

void FightHint::Finish() {
    if (engine::GameObject* object = hint.Get()) {
        object->SetActive(false);
    }
    if (CombatServices* services = CombatServices::Of(*this); services && services->prefs()) {
        services->prefs()->SetInt(kSeenKey, 1);
    }
    SetEnabled(false);
}

}  // namespace combat
