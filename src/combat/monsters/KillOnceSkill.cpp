/*
 * Ends a projectile after one pass of its animation. EndKill hooks the skeleton's complete event,
 * and the first complete hides and destroys the object. That path and an outside destruction share
 * Release, which unhooks the listener.
 */
#include "combat/monsters/KillOnceSkill.h"

#include "engine/anim/SkeletonAnimation.h"
#include "engine/core/GameObject.h"
#include "engine/core/Scene.h"

namespace combat {

void KillOnceSkill::EndKill() {
    if (anim_) {
        return;
    }
    auto* anim = gameObject().GetComponent<engine::SkeletonAnimation>();
    if (!anim || !anim->state()) {
        return;
    }
    engine::Ref<KillOnceSkill> self = this;
    listener_ = anim->state()->AddCompleteListener(
        [self](const engine::TrackEntry& entry) {
            if (KillOnceSkill* kill = self.Get()) {
                kill->OnActionComplete(&entry);
            }
        },
        this);
    anim_ = anim;
}

void KillOnceSkill::OnActionComplete(const engine::TrackEntry*) {
    if (gameObject().IsDestroying()) {
        return;
    }
    gameObject().SetActive(false);
    Release();
    scene().Destroy(gameObject());
}

void KillOnceSkill::OnDestroy() {
    Release();
}

void KillOnceSkill::Release() {
    engine::SkeletonAnimation* anim = anim_.Get();
    // Cleared first, so the later Release from OnDestroy finds nothing and returns early instead
    // of stopping the skeleton and removing the listener twice.
    anim_.Reset();
    if (!anim || !anim->state()) {
        return;
    }
    anim->ClearTracks();
    anim->state()->RemoveCompleteListener(listener_);
    listener_ = 0;
}

}  // namespace combat
