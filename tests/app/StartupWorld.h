#pragma once
// A whole start-up in the test process: packaged demo content in a temporary folder, a
// fresh data path and preferences, the engine with its web client and content reader,
// and the first scene. Frames are run by the test.

#include <gtest/gtest.h>
#include <httplib.h>
#include <stdlib.h>

#include <filesystem>
#include <functional>
#include <memory>
#include <string>
#include <thread>

#include "app/AppServices.h"
#include "app/FirstScene.h"
#include "app/GameManager.h"
#include "app/lua/AppConstLua.h"
#include "app/lua/StartupLua.h"
#include "combat/CombatHost.h"
#include "content/ContentPacker.h"
#include "engine/io/ContentReader.h"
#include "engine/loop/Engine.h"
#include "engine/net/HttpClient.h"
#include "engine/prefs/Prefs.h"
#include "engine/ui/UiTypes.h"
#include "luahost/engine/EngineLua.h"
#include "luahost/managers/LuaManager.h"
#include "luahost/registry/ManagerRegistry.h"
#include "services/SocialSdk.h"
#include "support/TempDir.h"
#include "ui/lua/UiLua.h"
#include "ui/widgets/WidgetTypes.h"
#include "util/lua/UtilLua.h"

namespace luagame::testing {

namespace fs = std::filesystem;

// Packs `source` (a content-src folder) as the application's packaged content.
inline void PackInto(const fs::path& source, const fs::path& out) {
    content::PackOptions options;
    options.sourceDir = source;
    options.outDir = out;
    auto packed = content::PackContent(options);
    ASSERT_TRUE(packed.ok()) << packed.error();
}

inline fs::path DemoContentSource() {
    return fs::path(LUAGAME_SOURCE_DIR) / "content-src";
}

// One application lifetime over folders that outlive it (so a second start sees them).
class StartupWorld {
public:
    StartupWorld(const fs::path& root, Settings settings = {}) : settings_(std::move(settings)) {
        folders_.kind = PlatformKind::LinuxDesktop;
        folders_.applicationDataFolder = (root / "app").string();
        folders_.packagedContentFolder = (root / "app" / "StreamingAssets").string();
        folders_.currentFolder = root.string();
        folders_.dataFolderOverride = (root / "data").string();
        prefs_ = std::make_unique<engine::Prefs>((root / "prefs.sqlite").string());
        reader_ = engine::ContentReader(&http_);
        engine_.AddHook(engine::FramePhase::Events, [this] {
            http_.Poll();
            reader_.Poll();
        });
        services_ = std::unique_ptr<AppServices>(new AppServices{
            engine_,
            *prefs_,
            http_,
            reader_,
            folders_,
            settings_,
            [this](const std::string& url) { openedUrls.push_back(url); },
            true,
            [this] { ++scriptsStarted; },
            [this](luahost::LuaManager& lua) { BindLikeTheGame(lua); },
            {},
            &random_,
            &tweens_,
            [this](const std::string& reason) { startFailures.push_back(reason); }});
        GameManager::initialize = false;
        engine::RegisterUiTypes();
        RegisterWidgetTypes();  // the demo's Game.OnInitOK adds a LuaMonoComponent
    }
    ~StartupWorld() {
        engine::Scene& scene = engine_.scene();
        while (!scene.roots().empty()) {
            scene.DestroyImmediate(*scene.roots().back());
        }
    }

    void Build() { BuildFirstScene(engine_.scene(), *services_, social_); }
    // The packaged content at a "file://" address, read by requests as inside an
    // Android package; call before Build.
    void ReadPackageByRequests() {
        folders_.applicationDataFolder = "file://" + folders_.applicationDataFolder;
    }
    // Runs frames until `done` answers true or `limit` frames have run; false on the limit.
    bool RunUntil(const std::function<bool()>& done, int limit = 2000) {
        for (int i = 0; i < limit; ++i) {
            if (done()) {
                return true;
            }
            engine_.Frame();
        }
        return done();
    }
    // Frames with a short real pause each, for work done by other threads and servers.
    bool RunUntilSlow(const std::function<bool()>& done, int limit = 1000) {
        for (int i = 0; i < limit; ++i) {
            if (done()) {
                return true;
            }
            engine_.Frame();
            std::this_thread::sleep_for(std::chrono::milliseconds(5));
        }
        return done();
    }

    luahost::ManagerRegistry* Registry() { return luahost::ManagerRegistry::Find(engine_.scene()); }
    GameManager* Game() {
        auto* registry = Registry();
        return registry ? registry->GetManager<GameManager>("GameManager") : nullptr;
    }
    fs::path DataPath() const { return *folders_.dataFolderOverride; }

    engine::Engine& engine() { return engine_; }
    engine::Prefs& prefs() { return *prefs_; }
    AppServices& services() { return *services_; }

    std::vector<std::string> openedUrls;
    int scriptsStarted = 0;
    std::vector<std::string> startFailures;

private:
    // The binders the application gives the game's Lua state (no player services).
    void BindLikeTheGame(luahost::LuaManager& lua) {
        lua.AddBinder([this](lua_State* L) {
            luahost::BindEngine(L, engine_, *prefs_);
            BindUtil(L, UtilLuaContext{folders_, nullptr, &engine_.scene(), nullptr});
            BindAppConst(L, folders_);
            BindStartupClasses(L, engine_.scene());
            BindUiClasses(L);
            combat::CombatHost::BindLua(L);
            // No player services here: the demo's Game.OnInitOK finds no ad to prepare.
            luaL_dostring(L, "RewardedVideoMgr = { getInstance = function() return nil end }");
        });
    }

    Settings settings_;
    PlatformFolders folders_;
    engine::Engine engine_;
    engine::TweenManager tweens_{engine_};
    engine::Random random_{7};
    engine::HttpClient http_;
    engine::ContentReader reader_;
    std::unique_ptr<engine::Prefs> prefs_;
    DesktopSocialSdk social_;
    std::unique_ptr<AppServices> services_;
};

}  // namespace luagame::testing
