/*
 * Builds the application's managers when the "StartUp" notification arrives.
 * RegisterStartUpCommand() only stores the handler; the notification then runs StartUp(), which
 * adds the message view, a command and the managers to the registry. AppServices supplies what the
 * managers need, and the thread manager gets a blocking or a deferred downloader, as
 * FileDownloader::Blocks() decides. MessageView collects the "UpdateMessage" texts from its
 * Awake() until its OnDestroy().
 */
#include "app/StartUp.h"

#include <memory>

#include "app/GameManager.h"
#include "audio/SoundManager.h"
#include "base/AppConst.h"
#include "engine/core/Scene.h"
#include "engine/log/Log.h"
#include "engine/net/FileDownloader.h"
#include "luahost/managers/LuaManager.h"
#include "luahost/managers/ObjectPoolManager.h"
#include "luahost/managers/ThreadManager.h"
#include "luahost/managers/TimerManager.h"
#include "resources/ResourceManager.h"
#include "ui/PanelManager.h"
#include "ui/TipsManager.h"
#include "util/Util.h"

namespace luagame {
namespace {

luahost::ThreadManager::Downloader WorkerDownloader(const engine::TransferOptions& transfers) {
    // Made here, used only on the thread manager's one worker thread.
    auto downloader = std::make_shared<engine::FileDownloader>();
    engine::DownloadOptions options;
    // Only the TransferOptions part is overwritten; the other download options keep their
    // defaults. The lambda holds a copy, so `transfers` need not live on.
    static_cast<engine::TransferOptions&>(options) = transfers;
    return [downloader, options](const std::string& url, const std::string& file) {
        engine::DownloadResult result = downloader->Download(url, file, options);
        return luahost::ThreadManager::DownloadOutcome{result.ok, result.error};
    };
}

// Where downloads do not block (one thread only), they are started here and end between
// frames.
luahost::ThreadManager::LaterDownloader LaterDownloader(const engine::TransferOptions& transfers) {
    // Shared, so the downloader lives at least as long as a copy of the returned function.
    auto downloader = std::make_shared<engine::FileDownloader>();
    engine::DownloadOptions options;
    static_cast<engine::TransferOptions&>(options) = transfers;
    return
        [downloader, options](const std::string& url, const std::string& file,
                              std::function<void(luahost::ThreadManager::DownloadOutcome)> done) {
            // The transfer may end after this function has returned, so `done` is moved into the
            // completion callback; a reference to the parameter would dangle by then.
            downloader->DownloadLater(url, file, options,
                                      [done = std::move(done)](engine::DownloadResult result) {
                                          done({result.ok, result.error});
                                      });
        };
}

void AddThreadManager(luahost::ManagerRegistry& registry,
                      const engine::TransferOptions& transfers) {
    // The registry name is the same either way, so callers need not know which kind of download
    // runs.
    if (engine::FileDownloader::Blocks()) {
        registry.AddManager<luahost::ThreadManager>("ThreadManager", WorkerDownloader(transfers));
    } else {
        registry.AddManager<luahost::ThreadManager>("ThreadManager", LaterDownloader(transfers));
    }
}

void StartUp(luahost::ManagerRegistry& registry, AppServices& services) {
    // A failed check leaves before the first change: no view, no command and no managers.
    if (!Util::CheckEnvironment()) {
        return;
    }
    engine::Scene& scene = registry.scene();
    if (engine::GameObject* generator = scene.Find("GlobalGenerator")) {
        generator->AddComponent<MessageView>();
    }
    // Socket messages would go to the network manager, which this application never
    // creates, so a dispatched message has no receiver.
    registry.RegisterCommand("DispatchMessage", [&registry](const luahost::Notification& m) {
        if (!registry.HasManager("NetworkManager")) {
            engine::Log::Debug("DispatchMessage without a network manager: " + m.BodyText());
        }
    });
    // The order is fixed: each manager may look up the ones before it when created.
    auto& lua = registry.AddManager<luahost::LuaManager>(luahost::LuaManager::kRegistryName);
    // Runs before the other managers below exist, so the hook must not look them up.
    if (services.configureLua) {
        services.configureLua(lua);
    }
    // tweens and random are dereferenced here, so they must be set before "StartUp" is sent.
    registry.AddManager<PanelManager>("PanelManager", *services.tweens, *services.random);
    registry.AddManager<SoundManager>("SoundManager", services.prefs);
    registry.AddManager<luahost::TimerManager>("TimeManager",
                                               static_cast<float>(AppConst::TimerInterval));
    registry.AddManager<ResourceManager>("ResourceManager", services.contentReader,
                                         services.folders);
    AddThreadManager(registry, services.contentTransfers);
    registry.AddManager<luahost::ObjectPoolManager>("ObjectPoolManager");
    registry.AddManager<TipsManager>("TipsManager", *services.tweens);
    registry.AddManager<GameManager>("GameManager", services);
}

}  // namespace

void RegisterStartUpCommand(luahost::ManagerRegistry& registry, AppServices& services) {
    registry.RegisterCommand(kStartUpCommand, [&registry, &services](const luahost::Notification&) {
        StartUp(registry, services);
    });
}

void MessageView::Awake() {
    Registry().RegisterView(*this, {"UpdateMessage"});
}

void MessageView::OnDestroy() {
    // The registry may already be gone when the scene is torn down, so it is looked up without
    // being required.
    if (auto* registry = luahost::ManagerRegistry::Find(scene())) {
        registry->RemoveView(*this);
    }
}

void MessageView::OnMessage(const luahost::Notification& message) {
    lines_.push_back(message.BodyText());
    // One line comes in per message, so dropping one is enough: the 21st pushes out the first.
    if (lines_.size() > kKeptLines) {
        lines_.pop_front();
    }
}

}  // namespace luagame
