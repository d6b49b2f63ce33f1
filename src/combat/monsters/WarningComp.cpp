/*
 * Shows, hides and builds ahead two skeleton displays through the helpers Play and Close, which
 * pass over an unset reference.
 */
#include "combat/monsters/WarningComp.h"

#include "engine/anim/SkeletonAnimation.h"
#include "engine/core/GameObject.h"

namespace combat {
namespace {

void Play(engine::SkeletonAnimation* anim) {
    if (anim) {
        anim->gameObject().SetActive(true);
        anim->SetAnimation(1, "animation", true);
    }
}

// Clearing the tracks before hiding means the object does not come back with the old animation
// when Play activates it again.
void Close(engine::SkeletonAnimation* anim) {
    if (anim) {
        anim->ClearTracks();
        anim->gameObject().SetActive(false);
    }
}

}  // namespace

void WarningComp::Prepare() {
    for (engine::SkeletonAnimation* anim : {beamAnimation.Get(), warningAnimation.Get()}) {
        if (anim) {
            anim->Initialize();
        }
    }
}

void WarningComp::PlayWarningAnim() {
    Play(warningAnimation.Get());
}

void WarningComp::PlayBeamAnim() {
    Play(beamAnimation.Get());
}

void WarningComp::CloseWarningAnim() {
    Close(warningAnimation.Get());
}

}  // namespace combat
