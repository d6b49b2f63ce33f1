#pragma once
// Removes a skill projectile when its animation completes for the first time, so a
// projectile whose animation loops still goes after one pass. The skill arms it right
// after making the projectile and before starting the animation.

#include <cstdint>

#include "engine/core/Component.h"
#include "engine/core/Ref.h"

namespace engine {
class SkeletonAnimation;
struct TrackEntry;
}  // namespace engine

namespace combat {

class KillOnceSkill : public engine::Component {
public:
    const char* TypeName() const override { return "KillOnceSkill"; }
    bool WantsUpdate() const override { return false; }

    // Listens to the completes of the object's own skeleton; nothing when already armed
    // or the object has no skeleton.
    void EndKill();
    // The first complete: the object is hidden, its skeleton stopped and it is destroyed.
    // The entry is not looked at.
    void OnActionComplete(const engine::TrackEntry* entry);
    bool armed() const { return anim_.Get() != nullptr; }

protected:
    // Destroyed by something else (the monster it hit): the same clean-up.
    void OnDestroy() override;

private:
    void Release();

    engine::Ref<engine::SkeletonAnimation> anim_;
    uint64_t listener_ = 0;
};

}  // namespace combat
