/*
 * Ties the fight's shared services to a scene and counts the run's kills, strikes and deaths from
 * its events. The constructor publishes the object as the scene's service and starts listening.
 * From then on Find reaches it from the scene, and the lookups for a component go through Find and
 * then the matching part slot. Without services they give null, and only Of logs it.
 */
#include "combat/CombatServices.h"

#include "engine/core/Component.h"
#include "engine/core/Scene.h"
#include "engine/log/Log.h"

namespace combat {

CombatServices::CombatServices(engine::Scene& scene, Parts parts)
    : scene_(scene), parts_(std::move(parts)) {
    scene_.Provide<CombatServices>(this);
    // The run's record listens as long as the services live.
    events_.Listen<HitLanded>(nullptr, [this](const HitLanded& hit) {
        if (!hit.bySkill) {
            strikesLanded += 1;
        }
    });
    events_.Listen<MonsterRemoved>(nullptr, [this](const MonsterRemoved& removed) {
        if (removed.isMonster) {
            kills += 1;
        }
    });
    events_.Listen<HeroHurt>(nullptr, [this](const HeroHurt& hurt) {
        if (hurt.died) {
            deaths += 1;
        }
    });
}

void CombatServices::PlaySound(int type) const {
    // An empty std::function would throw when called, so without a sound manager the fight is
    // silent. PlaySound(2) asks for "2".
    if (parts_.playSound) {
        parts_.playSound(std::to_string(type));
    }
}

CombatServices::~CombatServices() {
    // Withdraws only its own registration: if later services have taken the place in the scene,
    // clearing it here would cut them off.
    if (scene_.Service<CombatServices>() == this) {
        scene_.Provide<CombatServices>(nullptr);
    }
}

CombatServices* CombatServices::Find(const engine::Scene& scene) {
    return scene.Service<CombatServices>();
}

FightLevel* CombatServices::FightOf(const engine::Component& user) {
    const CombatServices* services = Find(user.scene());
    return services ? services->fight() : nullptr;
}

MonsterManager* CombatServices::MonstersOf(const engine::Component& user) {
    const CombatServices* services = Find(user.scene());
    return services ? services->monsters() : nullptr;
}

FightHud* CombatServices::HudOf(const engine::Component& user) {
    const CombatServices* services = Find(user.scene());
    return services ? services->hud() : nullptr;
}

SkillRecords* CombatServices::SkillsOf(const engine::Component& user) {
    const CombatServices* services = Find(user.scene());
    return services ? services->skills() : nullptr;
}

CombatServices* CombatServices::Of(const engine::Component& user) {
    CombatServices* services = Find(user.scene());
    if (!services) {
        engine::Log::Error(std::string(user.TypeName()) + " on " + user.DisplayName() +
                           ": no combat services in this scene");
    }
    return services;
}

}  // namespace combat
