#pragma once
// The hero's two passive buffs, each a component on its own child object of the hero
// with an aura: CaptainShield cancels the next three monster hits; WoverineSerum heals
// in bursts of five heals one second apart, every 30 s.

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
    int TotCount = 3;
    int CurCount = 3;
    float timer = 0;  // declared, not used

    // On: aura looping, three uses, the counter over the hero at 3 of 3. Off: both hidden.
    void ShowAnimation(bool IsShow);
    // One cancelled hit counted; false (nothing counted) without the registry's record.
    bool UseOnce();
    void CloseBuff();

private:
    engine::SkeletonAnimation* Aura();
};

class Buff_WoverineSerum : public engine::Component {
public:
    const char* TypeName() const override { return "Buff_WoverineSerum"; }
    bool WantsUpdate() const override { return true; }

    static constexpr float kWaitInterval = 30;  // CDTimeInterval while waiting for a burst
    static constexpr float kBurstInterval = 5;  // CDTimeInterval during a burst
    static constexpr float kHealSpacing = 1;    // seconds between the heals of a burst
    static constexpr int kHealsPerBurst = 5;

    int skillId = 9;
    float CDReleaseTimer = 0;
    float CDTimer = 0;
    float CDTimeInterval = 30;
    engine::Ref<engine::SkeletonAnimation> skeletonAnimation;  // the aura, found on first use
    int buffCount = 0;

    // Shows or hides the aura; a burst is due on the next frame.
    void ShowAnimation(bool IsShow);
    // The heal cycle: a burst when 30 s have passed since the last one began, then a heal
    // each second until five were given.
    void Update() override;

private:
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
