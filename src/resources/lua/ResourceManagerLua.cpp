#include "resources/lua/ResourceManagerLua.h"

#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "luahost/LuaFunction.h"
#include "luahost/binding/ClassBinder.h"

namespace luagame {
namespace {

using luahost::LuaFunction;
using Names = std::vector<std::string>;
using Script = std::optional<LuaFunction>;

const char* TypeText(AssetType type) {
    switch (type) {
        case AssetType::Prefab:
            return "Prefab";
        case AssetType::Material:
            return "Material";
        case AssetType::Texture:
            return "Texture";
        case AssetType::AudioClip:
            return "AudioClip";
        case AssetType::Text:
            return "Text";
        case AssetType::Manifest:
            return "Manifest";
    }
    return "Text";
}

// std::function needs a copyable target; the one call releases the reference.
ResourceManager::Callback Once(Script script) {
    if (!script || !script->IsSet()) {
        return {};
    }
    auto ref = std::make_shared<LuaFunction>(std::move(*script));
    return [ref](const ResourceManager::Assets& assets) {
        std::vector<std::optional<LuaAsset>> list;
        list.reserve(assets.size());
        for (const AssetPtr& asset : assets) {
            list.push_back(asset ? std::optional<LuaAsset>(LuaAsset{asset}) : std::nullopt);
        }
        ref->Call(list);
        ref->Release();
    };
}

void Initialize(ResourceManager& res, const std::string& manifestName, Script initOK) {
    std::function<void()> done;
    if (initOK && initOK->IsSet()) {
        auto ref = std::make_shared<LuaFunction>(std::move(*initOK));
        done = [ref] {
            ref->Call();
            ref->Release();
        };
    }
    res.Initialize(manifestName, std::move(done));
}

void LoadPrefabOne(ResourceManager& res, const std::string& abName, const std::string& assetName,
                   Script func) {
    res.LoadPrefabLua(abName, {assetName}, Once(std::move(func)));
}
void LoadPrefabMany(ResourceManager& res, const std::string& abName, Names assetNames,
                    Script func) {
    res.LoadPrefabLua(abName, std::move(assetNames), Once(std::move(func)));
}
void LoadMaterial(ResourceManager& res, const std::string& abName, Names assetNames, Script func) {
    res.LoadMaterial(abName, std::move(assetNames), Once(std::move(func)));
}
void LoadTexture(ResourceManager& res, const std::string& abName, Names assetNames, Script func) {
    res.LoadTexture(abName, std::move(assetNames), Once(std::move(func)));
}
void LoadWav(ResourceManager& res, const std::string& abName, Names assetNames, Script func) {
    res.LoadAsset(AssetType::AudioClip, abName, std::move(assetNames), {}, Once(std::move(func)));
}
void UnloadAssetBundle(ResourceManager& res, const std::string& abName,
                       std::optional<bool> isThorough) {
    res.UnloadAssetBundle(abName, isThorough.value_or(false));
}

}  // namespace

void BindResourceManager(lua_State* L) {
    luahost::ClassBinder<LuaAsset>(L, "LoadedAsset")
        .Property("name", [](LuaAsset& a) { return a.asset->name; })
        .Property("type", [](LuaAsset& a) { return std::string(TypeText(a.asset->type)); })
        .Property("size", [](LuaAsset& a) { return static_cast<double>(a.asset->bytes.size()); })
        .Method("Text", [](LuaAsset& a) { return a.asset->Text(); });

    luahost::ClassBinder<ResourceManager>(L, "ResourceManager")
        .Base<engine::Component>()
        .Property("m_BaseDownloadingURL", [](ResourceManager& r) { return r.m_BaseDownloadingURL; })
        .Property("m_AllManifest", [](ResourceManager& r) { return r.m_AllManifest; })
        .Method<&Initialize>("Initialize")
        .Method<&LoadPrefabOne, &LoadPrefabMany>("LoadPrefab")
        .Method<&LoadMaterial>("LoadMaterial")
        .Method<&LoadTexture>("LoadTexture")
        .Method<&LoadWav>("LoadWav")
        .Method<&UnloadAssetBundle>("UnloadAssetBundle")
        .Method<&ResourceManager::GetRealAssetPath>("GetRealAssetPath");
}

}  // namespace luagame
