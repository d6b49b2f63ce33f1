/*
 * Loads assets out of bundles by name and answers through callbacks. Initialize comes first,
 * because looking up bare bundle names and finding dependencies both rest on the manifest it
 * fetches. The public loads go through LoadAsset, which queues a request under the bundle's path;
 * one OnLoadAsset task per path brings the bundle in through OnLoadAssetBundle if needed, then
 * serves the queue. A key in m_LoadRequests means that such a task is running, and Release relies
 * on it to leave the bundle in place. Reference counts rise with served requests and fall with
 * UnloadAssetBundle.
 */
#include "resources/ResourceManager.h"

#include <algorithm>

#include "base/AppConst.h"
#include "engine/core/Ref.h"
#include "engine/core/Text.h"
#include "engine/log/Log.h"
#include "resources/AssetDecoding.h"
#include "util/Util.h"

namespace luagame {
namespace {

bool EndsWith(const std::string& text, std::string_view suffix) {
    return text.size() >= suffix.size() &&
           text.compare(text.size() - suffix.size(), suffix.size(), suffix) == 0;
}

// Up to a dozen names of `names`, for a message saying what there is instead.
template <class Names>
std::string SomeNames(const Names& names) {
    std::string text;
    size_t n = 0;
    for (const auto& name : names) {
        // Reached only when a thirteenth name exists, so exactly twelve names are listed without
        // the dots.
        if (n == 12) {
            text += ", ...";
            break;
        }
        text += (n++ ? ", " : "") + name;
    }
    return text.empty() ? std::string("none") : text;
}

}  // namespace

// insert tells whether the key is new, so a script asking for the same missing thing every frame
// logs one line. The keys are "bundle <name>" for bundles and "<path>|<asset>" for assets, which
// keeps the two apart.
void ResourceManager::ReportMissingOnce(const std::string& key, const std::string& text) const {
    if (reported_missing_.insert(key).second) {
        engine::Log::Error(text);
    }
}

void ResourceManager::Initialize(const std::string& manifestName, std::function<void()> initOK,
                                 std::function<void(const std::string&)> initFailed) {
    // Set before the load below, since OnLoadAssetBundle puts it in front of the bundle's path to
    // form the address.
    m_BaseDownloadingURL = Util::GetRelativePath(folders_);
    // The answer comes in a later step, when this manager may be gone; the callback therefore
    // holds a Ref and checks it, and does not capture `this`.
    engine::Ref<ResourceManager> self(this);
    LoadAsset(AssetType::Manifest, manifestName, {engine::kBundleManifestAssetName},
              [self, manifestName, initOK = std::move(initOK),
               initFailed = std::move(initFailed)](const Assets& assets) {
                  ResourceManager* manager = self.Get();
                  if (!manager) {
                      return;
                  }
                  // ReadAsset gives null when the manifest entry is absent, unreadable or does not
                  // parse, and each of these ends here. Neither callback runs when the manifest
                  // bundle itself cannot be loaded, because OnLoadAsset then drops the request.
                  if (assets.empty() || !assets[0]) {
                      // Without it no bundle can be found: the start cannot go on.
                      const std::string message = "the manifest bundle " + manifestName +
                                                  " has no " + engine::kBundleManifestAssetName;
                      engine::Log::Error(message);
                      if (initFailed) {
                          initFailed(message);
                      }
                      return;
                  }
                  // From here on OnLoadAssetBundle loads dependencies and GetRealAssetPath can
                  // match bare names. Both members must be set before initOK, which may start
                  // loading at once.
                  manager->m_AssetBundleManifest = assets[0]->manifest;
                  manager->m_AllManifest = assets[0]->manifest->GetAllAssetBundles();
                  if (initOK) {
                      initOK();
                  }
              },
              {});
}

void ResourceManager::LoadPrefab(const std::string& abName, const std::string& assetName,
                                 Callback func) {
    LoadAsset(AssetType::Prefab, abName, {assetName}, std::move(func), {});
}

void ResourceManager::LoadPrefab(const std::string& abName, std::vector<std::string> assetNames,
                                 Callback func) {
    LoadAsset(AssetType::Prefab, abName, std::move(assetNames), std::move(func), {});
}

void ResourceManager::LoadPrefabLua(const std::string& abName, std::vector<std::string> assetNames,
                                    Callback luaFunc) {
    LoadAsset(AssetType::Prefab, abName, std::move(assetNames), {}, std::move(luaFunc));
}

void ResourceManager::LoadMaterial(const std::string& abName, std::vector<std::string> assetNames,
                                   Callback luaFunc) {
    LoadAsset(AssetType::Material, abName, std::move(assetNames), {}, std::move(luaFunc));
}

void ResourceManager::LoadTexture(const std::string& abName, std::vector<std::string> assetNames,
                                  Callback luaFunc) {
    LoadAsset(AssetType::Texture, abName, std::move(assetNames), {}, std::move(luaFunc));
}

void ResourceManager::LoadWav(const std::string& abName, std::vector<std::string> assetNames,
                              Callback func) {
    LoadAsset(AssetType::AudioClip, abName, std::move(assetNames), std::move(func), {});
}

// Turns the name a caller uses into the path that keys the bundle tables. The manifest bundle's
// own name passes unchanged, as it must resolve before any manifest is there. Other names are
// lowered and given the extension if they lack it, so different spellings of a name share one key.
std::optional<std::string> ResourceManager::GetRealAssetPath(const std::string& abName) const {
    if (abName == AppConst::AssetDir) {
        return abName;
    }
    std::string name = engine::Lower(abName);
    if (!EndsWith(name, AppConst::ExtName)) {
        name += AppConst::ExtName;
    }
    // A name with a folder is taken as the full path and is not checked against the manifest; a
    // wrong one shows up only when the read fails.
    if (name.find('/') != std::string::npos) {
        return name;
    }
    // A bare name matches the file part of a listed path, and the first match wins: if "ui/login"
    // and "old/login" were both listed with the extension, "login" would mean whichever comes
    // first.
    for (const std::string& path : m_AllManifest) {
        const size_t slash = path.rfind('/');
        const std::string file = slash == std::string::npos ? path : path.substr(slash + 1);
        if (file == name) {
            return path;
        }
    }
    ReportMissingOnce("bundle " + name, "GetRealAssetPath Error:>>" + engine::Lower(abName) +
                                            ": no such bundle in the manifest " +
                                            std::string(AppConst::AssetDir) + " (it lists " +
                                            SomeNames(m_AllManifest) + ")");
    return std::nullopt;
}

// `action` and `func` are alternatives for native and script callers; OnLoadAsset calls whichever
// is set with the same results. When the bundle name does not resolve, neither is called.
void ResourceManager::LoadAsset(AssetType type, const std::string& abName,
                                std::vector<std::string> assetNames, Callback action,
                                Callback func) {
    std::optional<std::string> path = GetRealAssetPath(abName);
    if (!path) {
        return;
    }
    LoadAssetRequest request{type, std::move(assetNames), std::move(func), std::move(action)};
    // A queue for this path means a task is already at work and will take this request too. Three
    // loads from one bundle in the same frame thus make one task and three queue entries.
    auto waiting = m_LoadRequests.find(*path);
    if (waiting != m_LoadRequests.end()) {
        waiting->second.push_back(std::move(request));
        return;
    }
    // Queued before the task starts, so the task finds the request and later calls see the key.
    m_LoadRequests[*path].push_back(std::move(request));
    StartTask(OnLoadAsset(*path, type));
}

// A bundle counts as loaded only when the dependencies recorded for it are in the table as well;
// one that is missing makes the answer null even though the bundle itself is there. The pointer
// leads into the table, so look it up again after a co_await.
AssetBundleInfo* ResourceManager::GetLoadedAssetBundle(const std::string& path) {
    auto it = m_LoadedAssetBundles.find(path);
    if (it == m_LoadedAssetBundles.end()) {
        return nullptr;
    }
    auto deps = m_Dependencies.find(path);
    if (deps != m_Dependencies.end()) {
        for (const std::string& dependency : deps->second) {
            if (m_LoadedAssetBundles.count(dependency) == 0) {
                return nullptr;
            }
        }
    }
    return &it->second;
}

// Gives null for anything that cannot be delivered, so one bad name does not spoil the other
// results of a request. Decoded assets are kept in the bundle's info and go with it; failures are
// not kept and are tried again at the next request.
AssetPtr ResourceManager::ReadAsset(AssetBundleInfo& info, const std::string& path,
                                    const std::string& name, AssetType type) const {
    // The manifest is looked up by its exact entry name and is not cached here; Initialize keeps
    // the parsed result. An absent entry is not logged at this point, because Initialize reports
    // it.
    if (type == AssetType::Manifest) {
        if (!info.m_AssetBundle->Contains(name)) {
            return nullptr;
        }
        auto bytes = info.m_AssetBundle->Read(name);
        if (!bytes) {
            engine::Log::Error("LoadAsset--->>>" + path + ": " + bytes.error());
            return nullptr;
        }
        auto manifest =
            engine::BundleManifest::Parse(std::string(bytes.value().begin(), bytes.value().end()));
        if (!manifest) {
            engine::Log::Error("LoadAsset--->>>" + path + ": " + manifest.error());
            return nullptr;
        }
        auto asset = std::make_shared<LoadedAsset>();
        asset->name = name;
        asset->type = type;
        asset->manifest = std::make_shared<engine::BundleManifest>(std::move(manifest.value()));
        return asset;
    }
    auto entry = info.m_Entries.find(name);
    if (entry == info.m_Entries.end()) {
        std::vector<std::string> held;
        for (const auto& [asset, file] : info.m_Entries) {
            if (asset.find('.') == std::string::npos) {  // each asset once, by its short name
                held.push_back(asset);
            }
        }
        ReportMissingOnce(path + "|" + name, "LoadAsset--->>>" + path + ": no asset \"" + name +
                                                 "\" in this bundle (it holds " + SomeNames(held) +
                                                 ")");
        return nullptr;
    }
    const std::string& entryName = entry->second;
    const AssetType kind = AssetTypeOfEntry(entryName);
    // Text is accepted for an entry of any kind, so a script can read the source of a ".json"
    // template.
    if (type != AssetType::Text && kind != type) {
        engine::Log::Error("LoadAsset--->>>" + path + ": " + entryName + " is " +
                           AssetTypeName(kind) + ", not " + AssetTypeName(type));
        return nullptr;
    }
    // Keyed by entry name, so "LoginPanel" and "LoginPanel.prefab" share one asset. The prefix
    // keeps the raw form apart: "a.json" as text is "text:a.json", as a template "a.json". Without
    // it the second request would get an asset of the wrong type.
    const std::string cacheKey = (type == AssetType::Text ? "text:" : "") + entryName;
    auto cached = info.m_Assets.find(cacheKey);
    if (cached != info.m_Assets.end()) {
        return cached->second;
    }
    auto bytes = info.m_AssetBundle->Read(entryName);
    if (!bytes) {
        engine::Log::Error("LoadAsset--->>>" + path + ": " + bytes.error());
        return nullptr;
    }
    auto decoded = DecodeAsset(std::move(bytes.value()), name, type);
    if (!decoded) {
        engine::Log::Error("LoadAsset--->>>" + path + ": " + decoded.error());
        return nullptr;
    }
    info.m_Assets[cacheKey] = decoded.value();
    return decoded.value();
}

// Serves the queue of one bundle path. `path` is taken by value because the coroutine outlives the
// call that started it, and a reference could dangle after the first co_await.
engine::Task ResourceManager::OnLoadAsset(std::string path, AssetType type) {
    AssetBundleInfo* info = GetLoadedAssetBundle(path);
    if (info) {
        // The bundle is at hand, but a load still answers after the call that asked has
        // returned; meanwhile the bundle may have been unloaded.
        co_await engine::NextFrame{};
        info = GetLoadedAssetBundle(path);
    }
    if (!info) {
        co_await OnLoadAssetBundle(path, type);
        // OnLoadAssetBundle returns no status: success shows only in the table.
        info = GetLoadedAssetBundle(path);
        if (!info) {
            // The waiting requests are dropped without calling their callbacks. The key has to go
            // as well, or later loads of this path would queue behind a task that has ended.
            m_LoadRequests.erase(path);
            engine::Log::Error("OnLoadAsset--->>>" + path);
            co_return;
        }
    }
    // Requests appended while this runs are served in the same run, in arrival order.
    std::list<LoadAssetRequest>& requests = m_LoadRequests[path];
    while (!requests.empty()) {
        // Taken out of the list before the callbacks run, as a callback may ask for more from this
        // bundle and append to the same list.
        LoadAssetRequest request = std::move(requests.front());
        requests.pop_front();
        Assets results;
        results.reserve(request.assetNames.size());
        for (const std::string& name : request.assetNames) {
            // One result per name, in the order asked, null where it failed; callers match them by
            // position.
            results.push_back(ReadAsset(*info, path, name, request.assetType));
        }
        if (request.sharpFunc) {
            request.sharpFunc(results);
        }
        if (request.luaFunc) {
            request.luaFunc(results);
        }
        // A callback may have unloaded a dependency; the bundle's own entry stays while
        // this task runs.
        auto loaded = m_LoadedAssetBundles.find(path);
        if (loaded != m_LoadedAssetBundles.end()) {
            // One reference per request, however many names it held: a load of three prefabs is
            // balanced by one UnloadAssetBundle.
            ++loaded->second.m_ReferencedCount;
        }
    }
    // Ends the run: the next load of this path starts a new task, and Release may now remove the
    // bundle.
    m_LoadRequests.erase(path);
}

std::string ResourceManager::FileAddress(const std::string& address) {
    constexpr std::string_view kFile = "file://";
    if (address.compare(0, kFile.size(), kFile) == 0) {
        return address.substr(kFile.size());
    }
    return address;
}

// Brings one bundle into m_LoadedAssetBundles, its dependencies first and one after another.
// Failures are logged and leave the table without the path, which is how callers notice them.
engine::Task ResourceManager::OnLoadAssetBundle(std::string path, AssetType type) {
    const std::string address = m_BaseDownloadingURL + path;
    if (type != AssetType::Manifest && m_AssetBundleManifest) {
        std::vector<std::string> dependencies = m_AssetBundleManifest->GetAllDependencies(path);
        if (!dependencies.empty()) {
            // Recorded before the dependencies load, because GetLoadedAssetBundle and
            // UnloadAssetBundle work from this list.
            m_Dependencies[path] = dependencies;
            for (const std::string& dependency : dependencies) {
                auto loaded = m_LoadedAssetBundles.find(dependency);
                if (loaded != m_LoadedAssetBundles.end()) {
                    // A dependency already in memory gains a reference for this user, which
                    // UnloadAssetBundle gives back when it releases the recorded list.
                    ++loaded->second.m_ReferencedCount;
                } else if (m_LoadRequests.count(dependency) == 0) {
                    co_await OnLoadAssetBundle(dependency, type);
                }
            }
        }
    }
    engine::Request<engine::ContentReadResult> read;
    // Counts reads that are started, including those that fail or whose result is discarded below.
    ++bundle_loads_;
    reader_.Read(FileAddress(address), [read](engine::ContentReadResult result) mutable {
        read.Complete(std::move(result));
    });
    // The task sleeps here until the reader's callback completes the request; the callback holds
    // its own handle to it.
    engine::ContentReadResult result = co_await read;
    if (!result.ok) {
        engine::Log::Error("LoadAssetBundle--->>>" + path + ": " + result.error);
        co_return;
    }
    auto bundle = engine::AssetBundleArchive::OpenBytes(std::move(result.bytes), path);
    if (!bundle) {
        engine::Log::Error("LoadAssetBundle--->>>" + path + ": " + bundle.error());
        co_return;
    }
    // Two loads of a shared dependency in one frame: the first copy stays.
    if (m_LoadedAssetBundles.count(path) == 0) {
        AssetBundleInfo& info = m_LoadedAssetBundles[path];
        info.m_AssetBundle =
            std::make_shared<engine::AssetBundleArchive>(std::move(bundle.value()));
        info.m_Entries = AssetNamesOf(*info.m_AssetBundle);
    }
}

void ResourceManager::UnloadAssetBundle(const std::string& abName, bool isThorough) {
    std::optional<std::string> path = GetRealAssetPath(abName);
    if (!path) {
        return;
    }
    engine::Log::Info(std::to_string(m_LoadedAssetBundles.size()) +
                      " assetbundle(s) in memory before unloading " + *path);
    // The bundle goes before its dependencies: Release finds it through GetLoadedAssetBundle,
    // which answers null once a recorded dependency is gone, so the other order could leave it in
    // the table.
    Release(*path, isThorough);
    auto deps = m_Dependencies.find(*path);
    if (deps != m_Dependencies.end()) {
        // The list is moved out before its map entry is erased, since the loop below still needs
        // the names.
        const std::vector<std::string> dependencies = std::move(deps->second);
        m_Dependencies.erase(deps);
        for (const std::string& dependency : dependencies) {
            Release(dependency, isThorough);
        }
    }
    engine::Log::Info(std::to_string(m_LoadedAssetBundles.size()) +
                      " assetbundle(s) in memory after unloading " + *path);
}

void ResourceManager::Release(const std::string& path, bool /*isThorough*/) {
    AssetBundleInfo* info = GetLoadedAssetBundle(path);
    if (!info) {
        return;
    }
    // With a count of 2 the first release leaves 1 and the bundle stays; the second reaches 0 and
    // goes on to the unload.
    if (--info->m_ReferencedCount > 0) {
        return;
    }
    // A running OnLoadAsset still holds a pointer to this info. If its callback unloads a bundle
    // with count 1, the count drops to 0, the bundle stays, and the task then raises it to 1 for
    // the request just served.
    if (m_LoadRequests.count(path) != 0) {
        return;
    }
    // Assets already handed out are the callers' own copies, so a thorough unload has
    // nothing more to destroy.
    m_LoadedAssetBundles.erase(path);
    engine::Log::Info(path + " has been unloaded successfully");
}

// Defined here rather than beside Manager, which sits below this subsystem.
ResourceManager* Manager::ResManager() const {
    return CachedManager<ResourceManager>("ResourceManager");
}

}  // namespace luagame
