#pragma once
// The fight inside the running application: registers the combat types, provides the
// combat services to the scene, feeds the skeletons of the "skeletons" bundle to the
// animation system, binds the fight for the scripts, reports the run in the summary
// line and, with --autoplay, starts the automatic player (the fight and the panels).

#include <memory>
#include <optional>

#include "combat/Autoplay.h"
#include "combat/AutoplayPanels.h"
#include "combat/CombatServices.h"
#include "engine/bundle/AssetBundleArchive.h"

namespace luagame {
class Application;
struct RunSummary;
}  // namespace luagame

namespace combat {

class CombatHost {
public:
    // The bundle the skeleton data comes from; each skeleton is the entry "<name>.json".
    static constexpr const char* kSkeletonBundle = "skeletons.unity3d";

    // `app` must outlive the host.
    explicit CombatHost(luagame::Application& app);
    ~CombatHost();
    CombatHost(const CombatHost&) = delete;
    CombatHost& operator=(const CombatHost&) = delete;

    CombatServices& services() { return *services_; }
    Autoplay* autoplay() { return autoplay_.get(); }
    // The level reached, the kills, the hero's hit points and whether he died.
    void FillSummary(luagame::RunSummary& summary) const;

private:
    // The JSON of skeleton `name`, read from the skeleton bundle in the data path.
    engine::Outcome<std::string> SkeletonJson(const std::string& name);

    luagame::Application& app_;
    std::unique_ptr<CombatServices> services_;
    std::unique_ptr<Autoplay> autoplay_;
    std::unique_ptr<AutoplayPanels> autoplayPanels_;
    std::optional<engine::AssetBundleArchive> skeletons_;
};

}  // namespace combat
