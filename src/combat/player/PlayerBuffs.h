#pragma once
// The hero's two passive buffs, each a component on its own child object of the hero
// with an aura: CaptainShield cancels the next few monster hits; WoverineSerum heals in
// bursts of heals one second apart. How many hits, how many heals and how long between
// two bursts come from the skill table through the registry; without them a buff stays
// off.

#include "engine/core/Component.h"
#include "engine/core/Ref.h"

namespace engine {
class SkeletonAnimation;
}

namespace combat {

class Buff_CaptainShield : public engine::Component {
public:
    const char* TypeName() const override { return "Buff_CaptainShield"; }
    bool WantsUpdate() const override { return false; }

    engine::Ref<engine::SkeletonAnimation> skeletonAnimation;  // the aura, found on first use
    int skillId = 10;
    int TotCount = 0;  // hits cancelled per pick, the table's
    int CurCount = 0;
    float timer = 0;  // declared, not used

    // On: aura looping, the table's hits to use, the counter over the hero full. Off, or
    // on without the table's hits: both hidden (and the shield disabled in that case).
    void ShowAnimation(bool IsShow);
    // One cancelled hit counted; false (nothing counted) without the registry's record.
    bool UseOnce();
    void CloseBuff();

private:
    // The table's hits through the registry; 0 without them.
    int Hits();
    engine::SkeletonAnimation* Aura();
};

class Buff_WoverineSerum : public engine::Component {
public:
    const char* TypeName() const override { return "Buff_WoverineSerum"; }
    bool WantsUpdate() const override { return true; }

    static constexpr float kBurstInterval = 5;  // CDTimeInterval during a burst
    static constexpr float kHealSpacing = 1;    // seconds between the heals of a burst

    int skillId = 9;
    float CDReleaseTimer = 0;
    float CDTimer = 0;
    // For the scripts: the table's wait between bursts while waiting, kBurstInterval
    // during one.
    float CDTimeInterval = 0;
    engine::Ref<engine::SkeletonAnimation> skeletonAnimation;  // the aura, found on first use
    int buffCount = 0;

    // Shows or hides the aura, taking the table's numbers afresh; a burst is due on the
    // next frame. Without the numbers the serum is hidden and disabled.
    void ShowAnimation(bool IsShow);
    // The heal cycle: a burst when the table's wait has passed since the last one began,
    // then a heal each second until the table's count was given.
    void Update() override;

private:
    // The wait and the count from the registry's table; false when it lacks them.
    bool TakeNumbers();
    bool bursting_ = false;
    float waitInterval_ = 0;  // seconds from the start of one burst to the next
    int healsPerBurst_ = 0;   // 0 until taken from the table

    // One heal through the registry; the buff's object steps to `depth`.
    void Heal();
    void MoveTo(float depth);
    engine::SkeletonAnimation* Aura();
};

// The hero as his buffs see him: the counter of a buff's uses over his head.
class BuffHolder {
public:
    virtual void UpdateSkillUseProgress(int skillId, int totCount, int curCount) = 0;

protected:
    ~BuffHolder() = default;
};

// The hero a buff belongs to: the one on the buff's object or above it.
BuffHolder* HeroOf(const engine::Component& buff);

}  // namespace combat
