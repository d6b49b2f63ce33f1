#pragma once
// The player services of a running game, put together from the build's settings: the
// game service client (its HTTP through the engine's client), the analytics file, the
// desktop ad stand-in with the RewardedVideoMgr and AdEventListener components on a
// scene object, and the device identifier in the stored preferences. BindLua() gives a
// Lua state the three script classes.
//
// Main thread only. Destroy it before the engine, the HTTP client and the prefs it uses.

#include <filesystem>
#include <functional>
#include <memory>
#include <string>

#include <lua.hpp>

#include "engine/core/Ref.h"
#include "engine/loop/Engine.h"
#include "engine/net/HttpClient.h"
#include "engine/prefs/Prefs.h"
#include "services/DesktopAdService.h"
#include "services/FileAnalyticsSdk.h"
#include "services/MyGameAnalyticsMgr.h"
#include "services/RewardedVideoMgr.h"
#include "util/StringPrefs.h"

namespace engine {
class GameObject;
}

namespace services {

// The settings of the services, as the application reads them from its settings file.
struct ServiceSettings {
    AnalyticsConfig analytics;
    AdConfig ads;
    DesktopAdSettings desktopAds;
    // The analytics events file, in the persistent folder.
    std::string analyticsEventsFile = "analytics_events.jsonl";
};

// The game service's GET through the engine's client; completions come from its Poll().
HttpGet HttpGetThrough(engine::HttpClient& client);

// The "udid" slice of the engine's stored preferences.
class EngineStringPrefs : public StringPrefs {
public:
    explicit EngineStringPrefs(engine::Prefs& prefs) : prefs_(prefs) {}
    std::string GetString(const std::string& key, const std::string& fallback) override {
        return prefs_.GetString(key, fallback);
    }
    void SetString(const std::string& key, const std::string& value) override {
        prefs_.SetString(key, value);
    }

private:
    engine::Prefs& prefs_;
};

// What the services use of the application.
struct ServiceParts {
    ServiceSettings settings;
    engine::Engine* engine = nullptr;
    engine::HttpClient* http = nullptr;
    engine::Prefs* prefs = nullptr;
    std::filesystem::path persistentFolder;  // where the analytics file goes
    std::function<int()> getVersion;         // GameManager.GetGameVersion
};

class PlayerServices {
public:
    explicit PlayerServices(ServiceParts parts);
    ~PlayerServices();
    PlayerServices(const PlayerServices&) = delete;
    PlayerServices& operator=(const PlayerServices&) = delete;

    // Binds GameTools, MyGameAnalyticsMgr and RewardedVideoMgr into the state. The
    // bindings stop working (a clear Lua error) once these services are gone.
    void BindLua(lua_State* L);

    // The singleton, made on first use.
    MyGameAnalyticsMgr& Analytics();
    DesktopAdService& AdService() { return *ads_; }
    FileAnalyticsSdk& AnalyticsSdk() { return *analyticsSdk_; }
    // Null once its scene object is gone.
    RewardedVideoMgr* AdManager() const;

private:
    struct Shared;

    ServiceParts parts_;
    std::shared_ptr<Shared> shared_;
    std::unique_ptr<FileAnalyticsSdk> analyticsSdk_;
    std::unique_ptr<DesktopAdService> ads_;
    engine::Ref<engine::GameObject> adObject_;
    engine::Engine::HookId adHook_ = 0;
};

}  // namespace services
