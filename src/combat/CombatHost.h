#pragma once
// The fight inside the running application: registers the combat types, provides the
// combat services to the scene, feeds the skeletons of the "skeletons" bundle to the
// animation system, binds the fight for the scripts, reports the run for the summary
// line.
// The application that owns it hands it what it uses and installs its binder.

#include <memory>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "combat/CombatServices.h"
#include "engine/anim/AnimationSystem.h"
#include "engine/bundle/AssetBundleArchive.h"
#include "engine/core/Math.h"
#include "engine/loop/Engine.h"
#include "util/PlatformFolders.h"

struct lua_State;

namespace combat {

// The fight's share of the run's summary line.
struct FightSummary {
    int level = 0;
    int kills = 0;
    double heroHP = 0;
    bool died = false;
    std::string skills;  // the skill ids the hero holds, "7,10,"
    std::vector<std::pair<std::string, int>> skillUses;
};

class CombatHost {
public:
    // The bundle the skeleton data comes from; each skeleton is the entry "<name>.json".
    static constexpr const char* kSkeletonBundle = "skeletons.unity3d";

    // What the application lends the fight; every pointer is set and outlives the host.
    struct Parts {
        engine::Engine* engine = nullptr;
        engine::Prefs* prefs = nullptr;
        engine::TweenManager* tweens = nullptr;
        engine::Random* random = nullptr;
        engine::AnimationSystem* animation = nullptr;
        const luagame::PlatformFolders* folders = nullptr;
    };

    explicit CombatHost(Parts parts);
    ~CombatHost();
    CombatHost(const CombatHost&) = delete;
    CombatHost& operator=(const CombatHost&) = delete;

    // The fight's bindings, for the application to add to the game's Lua state.
    static void BindLua(lua_State* L);

    CombatServices& services() { return *services_; }
    // The level reached, the kills, the hero's hit points and whether he died.
    FightSummary Summary() const;
    // The same into `into`, reusing its storage, so a summary kept up every frame
    // allocates nothing once warm.
    void FillSummary(FightSummary& into) const;

private:
    // The JSON of skeleton `name`, read from the skeleton bundle in the data path.
    engine::Outcome<std::string> SkeletonJson(const std::string& name);

    Parts parts_;
    std::unique_ptr<CombatServices> services_;
    std::optional<engine::AssetBundleArchive> skeletons_;
};

}  // namespace combat
