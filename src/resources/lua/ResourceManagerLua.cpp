/*
 * Lets Lua scripts call the ResourceManager's loads. Each load binding turns the script's function
 * into a manager callback that holds a Lua reference until its one call, then passes the results
 * on as ScriptAssets. The Stack specialisation at the end builds the Lua table from that: prefabs
 * go in as their template's root object, other assets as LuaAsset handles. BindResourceManager
 * registers both classes with the Lua state.
 */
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
    // Reached only by a value outside the enum, since every enumerator returns above.
    return "Text";
}

// std::function needs a copyable target; the one call releases the reference.
ResourceManager::Callback Once(Script script) {
    // A missing or unset script function gives an empty Callback, which tests false, instead of a
    // lambda that would call an unset reference.
    if (!script || !script->IsSet()) {
        return {};
    }
    auto ref = std::make_shared<LuaFunction>(std::move(*script));
    // `assets` is only lent for the call: ScriptAssets holds its address, and Push reads it while
    // the argument goes onto the Lua stack.
    return [ref](const ResourceManager::Assets& assets) {
        ref->Call(ScriptAssets{&assets});
        // Copies of this callback share `ref`, so one release drops the script function for all of
        // them. It must follow the call, which still needs the function.
        ref->Release();
    };
}

// Without a script function `done` stays empty. Otherwise it follows the same call-then-release
// pattern as Once, which cannot serve here because its callback takes an asset list.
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

// The single name becomes a one-entry list, so the script still receives a table and finds its
// asset at assets[1].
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
// Goes straight to LoadAsset, with an empty `action` and the script's callback as `func`, the last
// argument.
void LoadWav(ResourceManager& res, const std::string& abName, Names assetNames, Script func) {
    res.LoadAsset(AssetType::AudioClip, abName, std::move(assetNames), {}, Once(std::move(func)));
}
// C++ default arguments are lost through a bound function pointer, so the optional restores the
// default: leaving out `isThorough` means false.
void UnloadAssetBundle(ResourceManager& res, const std::string& abName,
                       std::optional<bool> isThorough) {
    res.UnloadAssetBundle(abName, isThorough.value_or(false));
}

}  // namespace

void BindResourceManager(lua_State* L) {
    // Scripts see LuaAsset under the name "LoadedAsset". The getters use `a.asset` without a test
    // because Push wraps only non-null assets.
    luahost::ClassBinder<LuaAsset>(L, "LoadedAsset")
        .Doc(
            "An asset a load handed to a script that is not an object template (a text, picture, "
            "sound or material).")
        .Property("name", [](LuaAsset& a) { return a.asset->name; })
        .Doc("The asset's name in its bundle.")
        .Property("type", [](LuaAsset& a) { return std::string(TypeText(a.asset->type)); })
        .Doc(
            "Its kind: \"Texture\", \"AudioClip\", \"Material\", \"Text\", \"Prefab\" or "
            "\"Manifest\".")
        .Property("size", [](LuaAsset& a) { return static_cast<double>(a.asset->bytes.size()); })
        .Doc("Its size in bytes.")
        // A texture's size in pixels (0 for other assets).
        .Property("width",
                  [](LuaAsset& a) { return a.asset->texture ? a.asset->texture->width : 0; })
        .Doc("A texture's width in pixels (0 for other assets).")
        .Property("height",
                  [](LuaAsset& a) { return a.asset->texture ? a.asset->texture->height : 0; })
        .Doc("A texture's height in pixels (0 for other assets).")
        // A clip's length in seconds (0 for other assets).
        .Property("length", [](LuaAsset& a) { return a.asset->clip ? a.asset->clip->length() : 0; })
        .Doc("A clip's length in seconds (0 for other assets).")
        .Method("Text", [](LuaAsset& a) { return a.asset->Text(); })
        .Doc("Its bytes as text.");

    // LoadPrefab puts two C++ functions under one Lua name, for a single asset name or a list; the
    // other loads take the list form only.
    luahost::ClassBinder<ResourceManager>(L, "ResourceManager")
        .Doc("Loads asset bundles (with their dependencies) and the assets in them.")
        .Base<engine::Component>()
        .Property("m_BaseDownloadingURL", [](ResourceManager& r) { return r.m_BaseDownloadingURL; })
        .Doc("The address bundles are loaded from, ending in \"/\".")
        .Property("m_AllManifest", [](ResourceManager& r) { return r.m_AllManifest; })
        .Doc("Every bundle path the manifest names.")
        .Method<&Initialize>("Initialize")
        .Doc("Loads the manifest bundle (e.g. \"StreamingAssets\"), then calls f().")
        .Method<&LoadPrefabOne, &LoadPrefabMany>("LoadPrefab")
        .Doc(
            "Loads object templates from a bundle (\"gameui.unity3d\"), then calls f(assets), the "
            "templates in the order asked.")
        .Method<&LoadMaterial>("LoadMaterial")
        .Doc("Loads materials from a bundle, then calls f(assets).")
        .Method<&LoadTexture>("LoadTexture")
        .Doc("Loads pictures from a bundle, then calls f(assets).")
        .Method<&LoadWav>("LoadWav")
        .Doc("Loads sound clips from a bundle, then calls f(assets).")
        .Method<&UnloadAssetBundle>("UnloadAssetBundle")
        .Doc(
            "Releases one use of the bundle; the last release unloads it (true: its loaded assets "
            "too).")
        .Method<&ResourceManager::GetRealAssetPath>("GetRealAssetPath")
        .Doc(
            "The bundle's path for a short or full name, or nil when the manifest has no such "
            "bundle.");
}

}  // namespace luagame

// Leaves one new table on the stack, with slots in the order asked: {A, null, B} gives t[1] = A,
// t[2] = nil, t[3] = B. With such a gap Lua's # operator may give 1 or 3, so a script should count
// by the names it asked for.
void luahost::Stack<luagame::ScriptAssets>::Push(lua_State* L, const luagame::ScriptAssets& list) {
    const auto& assets = *list.assets;
    lua_createtable(L, static_cast<int>(assets.size()), 0);
    for (size_t i = 0; i < assets.size(); ++i) {
        const luagame::AssetPtr& asset = assets[i];
        if (!asset) {
            lua_pushnil(L);
        } else if (const engine::GameObject* root = asset->Template()) {
            PushResult(L, const_cast<engine::GameObject*>(root));
        } else {
            // The handle has its own shared pointer, so the asset stays alive for the script after
            // the callback's list is gone.
            PushResult(L, luagame::LuaAsset{asset});
        }
        // The value just pushed is on top, so the table sits at -2; lua_rawseti pops the value and
        // leaves the table on top for the next round. Lua arrays start at 1, hence i + 1.
        lua_rawseti(L, -2, static_cast<int>(i + 1));
    }
}
