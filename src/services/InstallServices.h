#pragma once
// Sets up the player services of the running application: called once at start, before
// the Lua host starts, so the scripts find GameTools, MyGameAnalyticsMgr and
// RewardedVideoMgr. Keep the result while the game runs and let it go before the
// application.

#include <memory>

#include "app/Application.h"
#include "services/PlayerServices.h"

namespace services {

std::unique_ptr<PlayerServices> InstallServices(luagame::Application& app);

}  // namespace services
