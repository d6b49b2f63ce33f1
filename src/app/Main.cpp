/*
 * Passes the engine's callbacks on: Awake to the social SDK, Start to the manager registry and a
 * pause to the ad manager.
 */
#include "app/Main.h"

#include "app/StartUp.h"
#include "engine/log/Log.h"
#include "luahost/registry/ManagerRegistry.h"
#include "services/RewardedVideoMgr.h"

namespace luagame {

void Main::Awake() {
    StartSocialSdk(social_);
}

void Main::Start() {
    luahost::ManagerRegistry& registry = luahost::ManagerRegistry::Of(scene());
    // A start-up command that is already registered is kept and simply sent.
    if (!registry.HasCommand(kStartUpCommand)) {
        RegisterStartUpCommand(registry, services_);
    }
    registry.SendNotification(kStartUpCommand);
}

void Main::OnApplicationPause(bool isPaused) {
    engine::Log::Info(std::string("OnApplicationPause: ") + (isPaused ? "true" : "false"));
    if (RewardedVideoMgr* ads = RewardedVideoMgr::getInstance()) {
        ads->isAdPlaying = isPaused;
    }
}

}  // namespace luagame
