#pragma once
// What the fight needs from the running application: the stored preferences, the
// tweens, the random source, the input and the sound manager's switches. Provided to
// the scene, so every combat component (also one copied from a template or loaded by
// the scripts) reaches it through its scene, without a global. It also keeps the record
// of the run that the summary line reports.

#include <functional>
#include <string>

#include "combat/skills/SkillUses.h"
#include "engine/core/Random.h"
#include "engine/input/Input.h"
#include "engine/prefs/Prefs.h"
#include "engine/tween/TweenManager.h"

namespace engine {
class Component;
class Scene;
}  // namespace engine

namespace combat {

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

    engine::Prefs* prefs() const { return parts_.prefs; }
    engine::TweenManager* tweens() const { return parts_.tweens; }
    engine::Random* random() const { return parts_.random; }
    engine::Input* input() const { return parts_.input; }
    const Parts& parts() const { return parts_; }

    // The run so far, for the summary: monsters killed and deaths of the hero.
    int kills = 0;
    int strikesLanded = 0;  // the hero's strikes that hit a monster
    int deaths = 0;
    SkillUses skillUses;

private:
    engine::Scene& scene_;
    Parts parts_;
};

}  // namespace combat
