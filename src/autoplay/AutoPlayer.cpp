#include "autoplay/AutoPlayer.h"

#include "app/Application.h"
#include "engine/log/Log.h"
#include "engine/ui/UiSystem.h"

namespace autoplay {
namespace {

// The game's Lua state while the registry's LuaManager holds one, and its start.
AutoplayPanels::Scripts ScriptsOf(luagame::Application& app) {
    return [&app] {
        luahost::LuaManager* lua = app.luaManager();
        return AutoplayPanels::ScriptsNow{lua ? lua->state().Raw() : nullptr, app.restarts()};
    };
}

}  // namespace

AutoPlayer::AutoPlayer(luagame::Application& app)
    : fight_(app.engine()), panels_(app.engine(), ScriptsOf(app)) {
    const engine::Vector2 screen = app.ui().screenSize();
    fight_.SetScreenSize(screen.x, screen.y);
    engine::Log::Info("autoplay: taps toward the nearest monster in view and through the panels");
}

}  // namespace autoplay
