#pragma once
// What the start-up components are handed when the registry creates them: the engine,
// the stored preferences, the web client, the packaged-content reader, the folders and
// the settings. All owned by the Application and outliving the scene.

#include <functional>
#include <string>

#include "base/Settings.h"
#include "engine/core/Random.h"
#include "engine/io/ContentReader.h"
#include "engine/loop/Engine.h"
#include "engine/net/HttpClient.h"
#include "engine/net/TransferOptions.h"
#include "engine/prefs/Prefs.h"
#include "engine/tween/TweenManager.h"
#include "util/PlatformFolders.h"

namespace luahost {
class LuaManager;
}

namespace luagame {

struct AppServices {
    engine::Engine& engine;
    engine::Prefs& prefs;
    engine::HttpClient& http;
    engine::ContentReader& contentReader;
    const PlatformFolders& folders;
    const Settings& settings;
    // Opens an address in the system's browser; only ever given http(s) addresses.
    std::function<void(const std::string& url)> openUrl;
    // Headless runs print what the loading screen shows.
    bool headless = true;
    // Runs each time the Lua game scripts have been started (after Game.OnInitOK).
    std::function<void()> onScriptsStarted;
    // Registers the binders and loaders of the game's LuaManager when the registry makes
    // it; without it the Lua game scripts run with the standard libraries only.
    std::function<void(luahost::LuaManager&)> configureLua;
    // Time-outs of the content update's transfers (its manifest, signature and files), so
    // a stalled server fails the update instead of holding it for ever.
    engine::TransferOptions contentTransfers;
    // The game's one random source and tween manager, for the managers that need them
    // (the panel manager's picks and pop-in effect, the tips).
    engine::Random* random = nullptr;
    engine::TweenManager* tweens = nullptr;
    // The start cannot go on (the content is damaged); the reason is shown and logged
    // already. A headless run ends there instead of running on with nothing to do.
    std::function<void(const std::string& reason)> onStartFailed;
    // Every frame lasts the fixed frame time (headless, recorded and replayed runs): work
    // spread over frames is then split by its own steps, never by the wall clock, so the
    // same input gives the same frames under any machine load.
    bool fixedFrames = false;
    // The data path cannot be written: the start runs on the content installed there and
    // never extracts, updates or tidies it.
    bool readOnlyData = false;
};

}  // namespace luagame
