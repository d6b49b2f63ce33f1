#pragma once
// The hero's three active skills, each a component on the hero's own object, switched
// on by his skill hooks when the registry adds the skill: Gempower (a blast in front of
// him on each swing, for some levels), Telepathy (a one-target strike on each swing) and
// ThorsHammer (volleys of falling hammers, the skill table's cooldown apart). Each cast copies the
// skill's effect template under the monster manager (the roles' frame); the copy carries the attack
// value and removes itself after one pass of its animation.

#include "combat/Skill.h"
#include "engine/core/Component.h"
#include "engine/core/Math.h"
#include "engine/core/Ref.h"

namespace engine {
class GameObject;
class SkeletonAnimation;
}  // namespace engine

namespace combat {

// What the three have in common: the effect template and the attack value of its copies.
class PlayerSkill : public engine::Component {
public:
    bool WantsUpdate() const override { return true; }

    // A cast needs this long since the previous one (Gempower and Telepathy).
    static constexpr float kCastCooldown = 0.5f;

    engine::Ref<engine::SkeletonAnimation> skeletonAnimation;  // the effect template
    double AttVal = 0;   // attack value given to each effect copy
    float cdTimer = -1;  // -1 when ready; otherwise seconds since the last cast

    // Remembers the template and the attack value.
    virtual void InitSkill(const Skill& skill, engine::Ref<engine::SkeletonAnimation> anim,
                           double attVal);
    // A cast; `IsLeft` is true when the hero strikes to the right.
    virtual void ReleaseSkill(bool IsLeft) = 0;

    void Update() override;

protected:
    // A copy of the template under the monster manager at `local`, mirrored when
    // `mirrored` (the effect turned about the vertical axis), carrying AttVal, armed to
    // remove itself and playing "animation" on track 1. Null without a template.
    engine::GameObject* SpawnEffect(engine::Vector3 local, bool mirrored, bool loop,
                                    bool oneTarget);
    // The hero's local x (the skills sit on his object).
    float HeroX() const;
    // Runs the 0.5 s cast cooldown; false while it runs.
    bool CooldownReady() const { return cdTimer == -1; }
};

class Skill_Gempower : public PlayerSkill {
public:
    const char* TypeName() const override { return "Skill_Gempower"; }

    // The blast lands this far in front of the hero.
    static constexpr float kReach = 1.2f;

    int skillId = 7;
    int LevelCount = 10;  // levels left; casting stops at 0

    // Also takes the record's duration (10 when it has none).
    void InitSkill(const Skill& skill, engine::Ref<engine::SkeletonAnimation> anim,
                   double attVal) override;
    // A blast on the attacked side; then the levels left are read from the registry.
    void ReleaseSkill(bool IsLeft) override;
};

class Skill_Telepathy : public PlayerSkill {
public:
    const char* TypeName() const override { return "Skill_Telepathy"; }
    int skillId = 8;

    // A one-target strike from the hero toward the attacked side.
    void ReleaseSkill(bool IsLeft) override;
};

class Skill_ThorsHammer : public PlayerSkill {
public:
    const char* TypeName() const override { return "Skill_ThorsHammer"; }

    static constexpr float kWaveInterval = 0.4f;  // between waves, counted in physics steps
    static constexpr float kWaveSpacing = 2.5f;   // each wave lands this much further out
    static constexpr int kWaves = 3;

    int skillId = 12;
    int LevelCount = 10;  // declared, not used
    float playerX = 0;    // the hero's x for the current volley; 0: not captured
    float cdSingleTimer = 0;
    int releaseSingIdx = 0;  // the next wave 1 to 3; above 3 when no volley runs
    // Seconds from the end of one volley to the next: the record's cooldown, from the
    // skill table.
    float volleyInterval = 0;

    // Also takes the record's cooldown and starts a volley at once.
    void InitSkill(const Skill& skill, engine::Ref<engine::SkeletonAnimation> anim,
                   double attVal) override;
    // Starts a volley (the side is not used) and flashes the screen.
    void ReleaseSkill(bool IsLeft) override;
    // One hammer of the current wave, left or right of the volley's spot.
    void ReleaseSingleSkill(bool isLeft);

    void Update() override;
    void FixedUpdate() override;

private:
    bool VolleyRunning() const { return releaseSingIdx >= 1 && releaseSingIdx <= kWaves; }
};

}  // namespace combat
