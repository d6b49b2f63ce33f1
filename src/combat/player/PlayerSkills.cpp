/*
 * Casts the hero's three attack skills by copying a template effect into the monsters' space,
 * where the copy carries the attack value. InitSkill stores the template and the attack, and
 * SpawnEffect does the copying for all of them. Gempower and Telepathy fire one effect per
 * ReleaseSkill call, held back by a shared cooldown. ThorsHammer repeats by itself: ReleaseSkill
 * only arms a volley, FixedUpdate drops its waves in pairs, and Update counts down to the next
 * one.
 */
#include "combat/player/PlayerSkills.h"

#include <cmath>

#include "combat/CollisionData.h"
#include "combat/CombatServices.h"
#include "combat/NumberText.h"
#include "combat/monsters/KillOnceSkill.h"
#include "combat/monsters/MonsterManager.h"
#include "combat/skills/SkillLog.h"
#include "engine/anim/SkeletonAnimation.h"
#include "engine/core/GameObject.h"
#include "engine/core/Scene.h"
#include "engine/core/Transform.h"
#include "engine/log/Log.h"
#include "engine/reflect/Instantiate.h"

namespace combat {

void PlayerSkill::InitSkill(const Skill&, engine::Ref<engine::SkeletonAnimation> anim,
                            double attVal) {
    skeletonAnimation = anim;
    AttVal = attVal;
}

void PlayerSkill::Update() {
    // -1 is the resting value. A cast sets the timer to 0, it climbs past kCastCooldown, and then
    // it is parked at -1 again.
    if (cdTimer > -1) {
        cdTimer += scene().time().deltaTime;
        if (cdTimer > kCastCooldown) {
            cdTimer = -1;
        }
    }
}

float PlayerSkill::HeroX() const {
    return transform().localPosition().x;
}

engine::GameObject* PlayerSkill::SpawnEffect(engine::Vector3 local, bool mirrored, bool loop,
                                             bool oneTarget) {
    engine::SkeletonAnimation* original = skeletonAnimation.Get();
    if (!original) {
        return nullptr;
    }
    // The copy hangs under the monster manager's object, so it does not move along with the hero;
    // `local` is read in that object's space.
    MonsterManager* monsters = CombatServices::MonstersOf(*this);
    engine::GameObject* parent = monsters ? &monsters->gameObject() : nullptr;
    engine::GameObject* copy = engine::Instantiate(original->gameObject(), parent);
    if (!copy) {
        engine::Log::Error(std::string(TypeName()) + ": the effect " +
                           original->gameObject().name() + " cannot be copied");
        return nullptr;
    }
    copy->SetActive(true);
    // Turned about the vertical axis, as the side view sees it: a mirror in x.
    engine::Transform& t = copy->transform();
    engine::Vector3 scale = t.localScale();
    // fabs makes the side depend on `mirrored` alone, whatever sign the template has: a scale of
    // -1.5 becomes 1.5 unmirrored and -1.5 mirrored.
    scale.x = mirrored ? -std::fabs(scale.x) : std::fabs(scale.x);
    t.SetLocalScale(scale);
    t.SetLocalPosition(local);
    if (auto* data = copy->GetComponent<CollisionData>()) {
        data->attackValue = AttVal;
        // The flag is only ever raised here; otherwise the copy keeps the template's own setting.
        if (oneTarget) {
            data->IsAttackOneTarget = true;
        }
    }
    if (auto* kill = copy->GetComponent<KillOnceSkill>()) {
        kill->EndKill();
    }
    if (auto* anim = copy->GetComponent<engine::SkeletonAnimation>()) {
        anim->SetAnimation(1, "animation", loop);
    }
    return copy;
}

void Skill_Gempower::InitSkill(const Skill& skill, engine::Ref<engine::SkeletonAnimation> anim,
                               double attVal) {
    PlayerSkill::InitSkill(skill, anim, attVal);
    // A record without a positive effect count starts with 10 uses.
    LevelCount = skill.Actualeffect > 0 ? skill.Actualeffect : 10;
}

void Skill_Gempower::ReleaseSkill(bool IsLeft) {
    if (!CooldownReady() || !skeletonAnimation) {
        return;
    }
    const float x = HeroX();
    // IsLeft reads the other way round: true puts the blast at the higher x, to the hero's right.
    // With x at 2 it lands at 2 + kReach. Telepathy takes its side the same way, but mirrors its
    // effect on the opposite value.
    const float at = IsLeft ? x + kReach : x - kReach;
    SpawnEffect({at, 0, -1}, IsLeft, false, false);
    NoteSkillUse(*this, &SkillUses::blasts,
                 NumberText("Gempower blast at x ", at) + NumberText(", attack ", AttVal));
    SkillRecords* skills = CombatServices::SkillsOf(*this);
    // The uses left are read back from the registry, not counted down here. At zero, or without a
    // registry, the skill switches itself off.
    LevelCount = skills ? skills->GetSkillActualeffect(skillId) : 0;
    if (LevelCount <= 0) {
        LevelCount = 0;
        SetEnabled(false);
    }
    cdTimer = 0;
}

void Skill_Telepathy::ReleaseSkill(bool IsLeft) {
    if (!CooldownReady() || !skeletonAnimation) {
        return;
    }
    SpawnEffect({HeroX(), 0, -1}, !IsLeft, false, true);
    NoteSkillUse(*this, &SkillUses::strikes,
                 NumberText(IsLeft ? "Telepathy strike to the right, attack "
                                   : "Telepathy strike to the left, attack ",
                            AttVal));
    cdTimer = 0;
}

void Skill_ThorsHammer::InitSkill(const Skill& skill, engine::Ref<engine::SkeletonAnimation> anim,
                                  double attVal) {
    PlayerSkill::InitSkill(skill, anim, attVal);
    volleyInterval = skill.CDTime;
    // The first volley starts as soon as the skill is gained, so volleyInterval must be set before
    // this call.
    ReleaseSkill(false);
}

void Skill_ThorsHammer::ReleaseSkill(bool) {
    if (!skeletonAnimation) {
        return;
    }
    // Setting the wave index back to 1 is what starts the volley: FixedUpdate idles while the
    // index is above kWaves.
    releaseSingIdx = 1;
    cdTimer = volleyInterval;
    NoteSkillUse(*this, &SkillUses::volleys, NumberText("ThorsHammer volley, attack ", AttVal));
    if (FightHud* hud = CombatServices::HudOf(*this)) {
        hud->FlashScreen();
    }
}

void Skill_ThorsHammer::ReleaseSingleSkill(bool isLeft) {
    // 0 means no centre is held yet. A nonzero x is kept until the last wave, so the hammers
    // spread from that spot even if the hero hops away.
    if (playerX == 0) {
        playerX = HeroX();
    }
    // Waves walk outward: wave 1 lands one spacing from the centre on each side, wave 3 three
    // spacings. Here isLeft does mean the lower x.
    const float offset = kWaveSpacing * static_cast<float>(releaseSingIdx);
    if (SpawnEffect({isLeft ? playerX - offset : playerX + offset, 0, -1}, false, true, false)) {
        if (CombatServices* services = CombatServices::Find(scene())) {
            services->skillUses.hammers += 1;
        }
    }
}

void Skill_ThorsHammer::FixedUpdate() {
    if (releaseSingIdx > kWaves) {
        return;
    }
    cdSingleTimer += scene().time().fixedDeltaTime;
    if (cdSingleTimer > kWaveInterval) {
        ReleaseSingleSkill(false);
        ReleaseSingleSkill(true);
        cdSingleTimer = 0;
        // Raised only after both sides have dropped, so the pair shares one distance.
        releaseSingIdx += 1;
        if (releaseSingIdx > kWaves) {
            playerX = 0;
        }
    }
}

void Skill_ThorsHammer::Update() {
    // The countdown stands still during a volley, so volleyInterval is the pause after the last
    // wave, not the time from start to start.
    if (VolleyRunning()) {
        return;
    }
    cdTimer -= scene().time().deltaTime;
    if (cdTimer <= 0) {
        ReleaseSkill(false);
    }
}

}  // namespace combat
