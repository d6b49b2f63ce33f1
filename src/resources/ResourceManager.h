#pragma once
// Loads assets out of asset bundles in the data path: a bundle's dependencies first, one
// load per bundle however many requests arrive while it loads, callbacks with the assets
// in the order asked, and reference counts so a bundle and its dependencies can be
// unloaded when no longer used. Registered as "ResourceManager".
//
// Every load returns at once; its callback runs later (never inside the call), once.
// All work runs in resumable tasks on the main thread.

#include <cstdint>
#include <functional>
#include <list>
#include <map>
#include <memory>
#include <optional>
#include <set>
#include <string>
#include <vector>

#include "base/Manager.h"
#include "engine/audio/AudioClip.h"
#include "engine/bundle/AssetBundleArchive.h"
#include "engine/bundle/BundleManifest.h"
#include "engine/bundle/Material.h"
#include "engine/bundle/TemplateAsset.h"
#include "engine/bundle/Texture.h"
#include "engine/core/GameObject.h"
#include "engine/io/ContentReader.h"
#include "engine/task/Task.h"
#include "util/PlatformFolders.h"

namespace luagame {

enum class AssetType { Prefab, Material, Texture, AudioClip, Text, Manifest };

// An asset taken out of a bundle, decoded by its kind: one of the typed members is set.
// Every load of the same asset from a loaded bundle gives the same object; callers share
// it, and unloading the bundle does not take it from them.
struct LoadedAsset {
    std::string name;
    AssetType type = AssetType::Text;
    std::vector<uint8_t> bytes;                              // AssetType::Text
    std::shared_ptr<const engine::BundleManifest> manifest;  // AssetType::Manifest
    engine::TemplatePtr prefab;                              // AssetType::Prefab
    engine::MaterialPtr material;                            // AssetType::Material
    engine::TexturePtr texture;                              // AssetType::Texture
    engine::SpritePtr sprite;                                // the whole texture
    engine::AudioClipPtr clip;                               // AssetType::AudioClip
    std::string Text() const { return std::string(bytes.begin(), bytes.end()); }
    // The template tree of a prefab asset, or null.
    const engine::GameObject* Template() const { return prefab ? &prefab->root() : nullptr; }
};
using AssetPtr = std::shared_ptr<const LoadedAsset>;

struct AssetBundleInfo {
    std::shared_ptr<engine::AssetBundleArchive> m_AssetBundle;
    int m_ReferencedCount = 0;
    // Asset name (the entry's name, or the name without its extension) -> entry name.
    std::map<std::string, std::string> m_Entries;
    // Assets decoded so far, by entry name.
    std::map<std::string, AssetPtr> m_Assets;
};

class ResourceManager : public Manager {
public:
    // One entry per asset name asked for, in order; null where the bundle lacks it.
    using Assets = std::vector<AssetPtr>;
    using Callback = std::function<void(const Assets&)>;

    struct LoadAssetRequest {
        AssetType assetType = AssetType::Text;
        std::vector<std::string> assetNames;
        Callback luaFunc;    // the script's function, released after its one call
        Callback sharpFunc;  // the host's callback
    };

    // `reader` reads bundle files; both must outlive the manager.
    ResourceManager(engine::ContentReader& reader, const PlatformFolders& folders)
        : reader_(reader), folders_(folders) {}
    const char* TypeName() const override { return "ResourceManager"; }

    // Sets the base address and loads the manifest from the bundle `manifestName`
    // ("StreamingAssets"); `initOK` runs once it is loaded (not when it lacks one).
    // `initFailed` hears (after the logged error) of a manifest bundle without its
    // manifest asset; initOK is then never called.
    void Initialize(const std::string& manifestName, std::function<void()> initOK,
                    std::function<void(const std::string&)> initFailed = {});

    void LoadPrefab(const std::string& abName, const std::string& assetName, Callback func);
    void LoadPrefab(const std::string& abName, std::vector<std::string> assetNames, Callback func);
    // The script forms: `luaFunc` is the wrapped script function.
    void LoadPrefabLua(const std::string& abName, std::vector<std::string> assetNames,
                       Callback luaFunc);
    void LoadMaterial(const std::string& abName, std::vector<std::string> assetNames,
                      Callback luaFunc);
    void LoadTexture(const std::string& abName, std::vector<std::string> assetNames,
                     Callback luaFunc);
    void LoadWav(const std::string& abName, std::vector<std::string> assetNames, Callback func);
    void LoadAsset(AssetType type, const std::string& abName, std::vector<std::string> assetNames,
                   Callback action, Callback func);

    void UnloadAssetBundle(const std::string& abName, bool isThorough = false);
    // The bundle path for a short or full name; nothing (logged) when none matches.
    std::optional<std::string> GetRealAssetPath(const std::string& abName) const;
    // Null unless the bundle and every recorded dependency of it are loaded.
    AssetBundleInfo* GetLoadedAssetBundle(const std::string& path);

    std::string m_BaseDownloadingURL;
    std::vector<std::string> m_AllManifest;
    std::shared_ptr<const engine::BundleManifest> m_AssetBundleManifest;
    std::map<std::string, std::vector<std::string>> m_Dependencies;
    std::map<std::string, AssetBundleInfo> m_LoadedAssetBundles;
    std::map<std::string, std::list<LoadAssetRequest>> m_LoadRequests;

    // Bundle files read so far (each read is one engine load); for tests.
    int bundleLoads() const { return bundle_loads_; }

private:
    engine::Task OnLoadAsset(std::string path, AssetType type);
    engine::Task OnLoadAssetBundle(std::string path, AssetType type);
    AssetPtr ReadAsset(AssetBundleInfo& info, const std::string& path, const std::string& name,
                       AssetType type) const;
    void Release(const std::string& path, bool isThorough);
    // The bundle file for an address: "file://" addresses are plain paths.
    static std::string FileAddress(const std::string& address);

    // Logs `text` the first time `key` (what was asked for) comes: a name missing in every
    // frame is one line, not one a frame.
    void ReportMissingOnce(const std::string& key, const std::string& text) const;

    engine::ContentReader& reader_;
    const PlatformFolders& folders_;
    int bundle_loads_ = 0;
    mutable std::set<std::string> reported_missing_;
};

}  // namespace luagame
