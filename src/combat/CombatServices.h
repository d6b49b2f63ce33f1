#pragma once
// What the fight needs from the running application: the stored preferences, the
// tweens, the random source and the input. One persistent root object of the scene,
// "CombatServices", carries them, so every combat component (also one copied from a
// template or loaded by the scripts) reaches them through its scene, without a global.
// It also keeps the record of the run that the summary line reports.

#include <functional>
#include <string>

#include "engine/core/Component.h"
#include "engine/core/Random.h"
#include "engine/input/Input.h"
#include "engine/prefs/Prefs.h"
#include "engine/tween/TweenManager.h"

namespace engine {
class Scene;
}

namespace combat {

class CombatServices : public engine::Component {
public:
    static constexpr const char* kObjectName = "CombatServices";

    // Everything must outlive the scene.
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

    explicit CombatServices(Parts parts) : parts_(parts) {}
    const char* TypeName() const override { return "CombatServices"; }
    bool WantsUpdate() const override { return false; }

    // Creates the persistent root object with the services (once per scene).
    static CombatServices& Install(engine::Scene& scene, Parts parts);
    // The services of the component's scene, or null (logged) when the application
    // installed none.
    static CombatServices* Of(const engine::Component& user);
    static CombatServices* Find(engine::Scene& scene);

    engine::Prefs* prefs() const { return parts_.prefs; }
    engine::TweenManager* tweens() const { return parts_.tweens; }
    engine::Random* random() const { return parts_.random; }
    engine::Input* input() const { return parts_.input; }
    const Parts& parts() const { return parts_; }

    // The run so far, for the summary: monsters killed and deaths of the hero.
    int kills = 0;
    int deaths = 0;

private:
    Parts parts_;
};

}  // namespace combat
