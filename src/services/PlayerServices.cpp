/*
 * Builds the player services on the engine's parts. The constructor fills a shared block with the
 * preferences store and the analytics config and host, but the analytics manager is made only by
 * the first Analytics() call, whether from C++ or through the Lua binding. The ad side runs apart
 * from that: a frame hook advances the ad service, and two components on one scene object use it.
 * The destructor therefore removes the hook and the object before the members go.
 */
#include "services/PlayerServices.h"

#include <sys/utsname.h>
#include <unistd.h>

#include <chrono>

#include "engine/core/GameObject.h"
#include "engine/core/Scene.h"
#include "engine/log/Log.h"
#include "luahost/binding/Errors.h"
#include "services/AdComponents.h"
#include "services/lua/MyGameAnalyticsMgrLua.h"
#include "services/lua/RewardedVideoMgrLua.h"
#include "util/GameTools.h"
#include "util/lua/GameToolsLua.h"

namespace services {
namespace {

// The service is not worth a long wait: an unanswered request is dropped after this.
engine::TransferOptions ServiceTransferOptions() {
    engine::TransferOptions options;
    // The limits work together: a reply that keeps trickling in passes the 15 s check but is still
    // cut off at 30 s in total.
    options.connect_timeout = std::chrono::seconds(10);
    options.no_progress_timeout = std::chrono::seconds(15);
    options.total_timeout = std::chrono::seconds(30);
    return options;
}

std::string HostName() {
    char name[256] = {};
    // One byte less than the buffer is offered, so the zero-filled last byte still ends a name
    // that was cut short.
    if (::gethostname(name, sizeof(name) - 1) != 0) {
        return "";
    }
    return name;
}

std::string MachineModel() {
    utsname info{};
    if (::uname(&info) != 0) {
        return "";
    }
    return info.machine;
}

}  // namespace

HttpGet HttpGetThrough(engine::HttpClient& client) {
    // The client is captured by reference, so it must outlive the returned function and its
    // copies.
    return [&client](const std::string& url, engine::HttpCallback onDone) {
        client.Get(url, std::move(onDone), ServiceTransferOptions());
    };
}

// What the Lua bindings reach through weak references, so a binding that outlives the
// services raises an error instead of touching freed memory.
struct PlayerServices::Shared {
    std::shared_ptr<StringPrefs> prefs;
    AnalyticsConfig analyticsConfig;
    AnalyticsHost analyticsHost;
    // Null until Analytics() is first called.
    std::unique_ptr<MyGameAnalyticsMgr> analytics;
};

PlayerServices::PlayerServices(ServiceParts parts)
    : parts_(std::move(parts)), shared_(std::make_shared<Shared>()) {
    // Read from parts_, because the `parts` argument has already been moved from.
    const ServiceSettings& settings = parts_.settings;
    shared_->prefs = std::make_shared<EngineStringPrefs>(*parts_.prefs);
    analyticsSdk_ =
        std::make_unique<FileAnalyticsSdk>(parts_.persistentFolder / settings.analyticsEventsFile);

    shared_->analyticsConfig = settings.analytics;
    MyGameAnalyticsMgr::LogMissingSettings(settings.analytics);
    AnalyticsHost& host = shared_->analyticsHost;
    host.httpGet = HttpGetThrough(*parts_.http);
    host.getVersion = parts_.getVersion;
    std::weak_ptr<StringPrefs> prefs = shared_->prefs;
    // Holding the store weakly means a copy of this function cannot keep it alive; once the store
    // is gone the identifier is an empty string.
    host.getUdid = [prefs] {
        std::shared_ptr<StringPrefs> store = prefs.lock();
        return store ? GameTools::GetUdid(*store) : std::string();
    };
    host.getIp = [] {
        // A failed lookup and a lookup that finds no address both give an empty string, but only
        // the failure is logged.
        engine::Outcome<std::optional<std::string>> ip = GameTools::GetIP(ADDRESSFAM::IPv4);
        if (!ip.ok()) {
            engine::Log::Warning("GetIP: " + ip.error());
            return std::string();
        }
        return ip.value().value_or("");
    };
    host.unixNow = [] { return GameTools::ConvertDateTimeInt(std::chrono::system_clock::now()); };
    // Name and model are read once here, while the address and the time are looked up at each
    // call.
    host.deviceName = HostName();
    host.deviceModel = MachineModel();
    host.analyticsSdk = analyticsSdk_.get();

    // Made before the scene object, since both components take a reference to it.
    ads_ = std::make_unique<DesktopAdService>(settings.desktopAds);
    engine::Engine& engine = *parts_.engine;
    engine::GameObject& adObject = engine.scene().CreateGameObject("RewardedVideoMgr");
    engine.scene().MarkPersistent(adObject);
    adObject.AddComponent<RewardedVideoMgrComponent>(*ads_, settings.ads);
    adObject.AddComponent<AdEventListenerComponent>(*ads_);
    adObject_ = adObject;
    // The stand-in plays in real time, also while the game's time is scaled or paused.
    adHook_ = engine.AddHook(engine::FramePhase::Events,
                             [this] { ads_->Update(parts_.engine->time().unscaledDeltaTime); });
}

PlayerServices::~PlayerServices() {
    // The hook captures `this` and uses ads_, so it must not run again from here on.
    parts_.engine->RemoveHook(adHook_);
    // The components use the ad service, which goes with us.
    if (engine::GameObject* adObject = adObject_.Get()) {
        parts_.engine->scene().DestroyImmediate(*adObject);
    }
}

MyGameAnalyticsMgr& PlayerServices::Analytics() {
    // The config and host were prepared by the constructor, so later calls only return the manager
    // already made.
    if (!shared_->analytics) {
        shared_->analytics =
            std::make_unique<MyGameAnalyticsMgr>(shared_->analyticsConfig, shared_->analyticsHost);
        MyGameAnalyticsMgr::instance = shared_->analytics.get();
    }
    return *shared_->analytics;
}

RewardedVideoMgr* PlayerServices::AdManager() const {
    engine::GameObject* adObject = adObject_.Get();
    auto* component = adObject ? adObject->GetComponent<RewardedVideoMgrComponent>() : nullptr;
    return component ? &component->mgr : nullptr;
}

void PlayerServices::BindLua(lua_State* L) {
    BindGameTools(L, shared_->prefs);
    std::weak_ptr<Shared> shared = shared_;
    BindMyGameAnalyticsMgr(L, [this, shared]() -> MyGameAnalyticsMgr& {
        // Checked before `this` is touched: shared_ is the block's owner, so an expired reference
        // means these services are gone and `this` dangles.
        if (shared.expired()) {
            throw luahost::ScriptError("MyGameAnalyticsMgr: the player services are shut down");
        }
        return Analytics();
    });
    BindRewardedVideoMgr(L);
}

}  // namespace services
