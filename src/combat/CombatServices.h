#pragma once
// What the fight needs from the running application: the stored preferences, the
// tweens, the random source, the input and the sound manager's switches. Provided to
// the scene, so every combat component (also one copied from a template or loaded by
// the scripts) reaches it through its scene, without a global. It also keeps the record
// of the run that the summary line reports, from the fight's events.
//
// The fight's parts find each other here and only here: each manager registers itself
// while it lives, and each publishes what happened on the fight's event channel.

#include <cstdint>
#include <functional>
#include <string>

#include "combat/FightEvents.h"
#include "combat/FightParts.h"
#include "combat/SkillUses.h"
#include "engine/core/Random.h"
#include "engine/input/Input.h"
#include "engine/prefs/Prefs.h"
#include "engine/tween/TweenManager.h"

namespace engine {
class Component;
class Scene;
}  // namespace engine

namespace combat {

class MonsterManager;

// One part of the fight, set by the part itself while it lives; null once it is gone,
// also when it went without unregistering.
template <class Part>
class PartSlot {
public:
    Part* Get() const { return part_ && engine::ObjectTable::Resolve(owner_) ? part_ : nullptr; }
    void Set(Part* part, const engine::Object& owner) {
        part_ = part;
        owner_ = owner.Id();
    }
    // Forgets `part` if it is the one set.
    void Clear(const Part* part) {
        if (part_ == part) {
            part_ = nullptr;
            owner_ = engine::kNoObject;
        }
    }

private:
    Part* part_ = nullptr;
    engine::ObjectId owner_ = engine::kNoObject;
};

class CombatServices {
public:
    // Everything must outlive the services.
    struct Parts {
        engine::Prefs* prefs = nullptr;
        engine::TweenManager* tweens = nullptr;
        engine::Random* random = nullptr;
        engine::Input* input = nullptr;
        // The game's sound manager: an effect by name, the effect and music switches.
        // Each may be empty (no sound manager).
        std::function<void(const std::string& name)> playSound;
        std::function<void(bool isUse)> setUseSound;
        std::function<void(bool isUse)> setUseMusic;
    };

    // Provides itself to `scene` until destroyed.
    CombatServices(engine::Scene& scene, Parts parts);
    ~CombatServices();
    CombatServices(const CombatServices&) = delete;
    CombatServices& operator=(const CombatServices&) = delete;

    // The services of the component's scene, or null (logged) when the application
    // provides none.
    static CombatServices* Of(const engine::Component& user);
    static CombatServices* Find(const engine::Scene& scene);
    // The part of the component's scene, or null (without services too).
    static FightLevel* FightOf(const engine::Component& user);
    static MonsterManager* MonstersOf(const engine::Component& user);
    static FightHud* HudOf(const engine::Component& user);
    static SkillRecords* SkillsOf(const engine::Component& user);

    engine::Prefs* prefs() const { return parts_.prefs; }
    engine::TweenManager* tweens() const { return parts_.tweens; }
    engine::Random* random() const { return parts_.random; }
    engine::Input* input() const { return parts_.input; }
    const Parts& parts() const { return parts_; }

    // Plays the fight's sound named by the number ("1" swing, "2" hurt, ...).
    void PlaySound(int type) const;

    // The fight's parts.
    FightLevel* fight() const { return fight_.Get(); }
    MonsterManager* monsters() const { return monsters_.Get(); }
    FightHud* hud() const { return hud_.Get(); }
    SkillRecords* skills() const { return skills_.Get(); }
    PartSlot<FightLevel>& fightSlot() { return fight_; }
    PartSlot<MonsterManager>& monstersSlot() { return monsters_; }
    PartSlot<FightHud>& hudSlot() { return hud_; }
    PartSlot<SkillRecords>& skillsSlot() { return skills_; }

    // What happened in the fight.
    FightEvents& events() { return events_; }

    // The run so far, for the summary, kept from the events: monsters killed, the
    // hero's strikes that hit a monster and his deaths; the skills' uses.
    int kills = 0;
    int strikesLanded = 0;  // the hero's strikes that hit a monster
    int deaths = 0;
    SkillUses skillUses;

private:
    engine::Scene& scene_;
    Parts parts_;
    PartSlot<FightLevel> fight_;
    PartSlot<MonsterManager> monsters_;
    PartSlot<FightHud> hud_;
    PartSlot<SkillRecords> skills_;
    FightEvents events_;
};

}  // namespace combat
