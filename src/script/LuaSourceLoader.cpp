/*
 * Serves Lua module source from bundles held in a map by registered name. OpenBundles fills the
 * map, and ReadModule asks LocateScriptModule for the one bundle and entry a module can be in, so
 * the opening order gives no search priority. AddTo connects this to the LuaManager with one
 * function that supplies the source and another that words the "not found" message.
 */
#include "script/LuaSourceLoader.h"

#include "content/ScriptBundleNames.h"
#include "engine/core/Text.h"
#include "engine/log/Log.h"

namespace luagame {
namespace {

// "lua/lua_logic.unity3d" -> "lua_logic".
std::string RegisteredName(const std::string& file) {
    // Lowercased first so that both tests below match whatever the case. "lua/lua.unity3d" loses 4
    // characters in front and 8 behind, leaving "lua". The result has to equal the bundle name
    // LocateScriptModule gives, or lookups miss.
    std::string name = engine::Lower(file);
    if (name.starts_with("lua/")) {
        name.erase(0, 4);
    }
    if (name.ends_with(".unity3d")) {
        name.erase(name.size() - 8);
    }
    return name;
}

}  // namespace

std::vector<std::string> LuaSourceLoader::BundleFiles() {
    return {
        "lua/lua.unity3d",
        "lua/lua_math.unity3d",
        "lua/lua_system.unity3d",
        "lua/lua_system_reflection.unity3d",
        std::string("lua/lua_") + kBindingBundleFolder + ".unity3d",
        "lua/lua_configs.unity3d",
        "lua/lua_common.unity3d",
        "lua/lua_common_stdlib.unity3d",
        "lua/lua_common_a_star.unity3d",
        "lua/lua_logic.unity3d",
        "lua/lua_view.unity3d",
        "lua/lua_controller.unity3d",
        "lua/lua_misc.unity3d",
        "lua/lua_3rd_cjson.unity3d",
    };
}

void LuaSourceLoader::OpenBundles(const std::filesystem::path& dataPath) {
    for (const std::string& file : BundleFiles()) {
        const std::filesystem::path path = dataPath / engine::Lower(file);
        std::error_code ec;
        // With the error_code overload a failed file check gives false instead of throwing, so it
        // counts as a missing file.
        if (!std::filesystem::is_regular_file(path, ec)) {
            continue;
        }
        auto bundle = engine::AssetBundleArchive::OpenFile(path);
        if (!bundle) {
            engine::Log::Error("script bundle skipped: " + bundle.error());
            continue;
        }
        AddBundle(RegisteredName(file), std::move(bundle.value()));
    }
}

// A second bundle under the same name replaces the first. `name` is used as given, without the
// trimming RegisteredName does.
void LuaSourceLoader::AddBundle(std::string name, engine::AssetBundleArchive bundle) {
    bundles_.insert_or_assign(std::move(name), std::move(bundle));
}

std::optional<std::string> LuaSourceLoader::ReadModule(std::string_view name) const {
    const content::ScriptModuleLocation where = content::LocateScriptModule(name);
    auto bundle = bundles_.find(where.bundle);
    if (bundle == bundles_.end() || !bundle->second.Contains(where.entry)) {
        return std::nullopt;
    }
    // The entry exists here, so a failed read is logged, unlike a plain miss; the caller gets
    // nothing in both cases.
    auto bytes = bundle->second.Read(where.entry);
    if (!bytes) {
        engine::Log::Error("script " + std::string(name) + ": " + bytes.error());
        return std::nullopt;
    }
    return std::string(bytes.value().begin(), bytes.value().end());
}

// Names come out in the map's sorted order, not the order of opening.
std::vector<std::string> LuaSourceLoader::BundleNames() const {
    std::vector<std::string> names;
    for (const auto& [name, bundle] : bundles_) {
        names.push_back(name);
    }
    return names;
}

void LuaSourceLoader::AddTo(luahost::LuaManager& lua, std::shared_ptr<LuaSourceLoader> loader) {
    lua.AddLoader(
        [loader](const std::string& module) -> std::optional<luahost::LuaManager::Chunk> {
            std::optional<std::string> source = loader->ReadModule(module);
            if (!source) {
                return std::nullopt;
            }
            // Named as the script's path in content-src ("lua/Logic/Game.lua"), as the
            // packer's syntax check names it, so a traceback leads to the file.
            std::string chunk = "@lua/" + module;
            // A module asked for with its extension does not get a second one: "Logic/Game" and
            // "Logic/Game.lua" both become "@lua/Logic/Game.lua". The leading @ tells Lua that the
            // chunk name is a file name.
            if (!chunk.ends_with(".lua")) {
                chunk += ".lua";
            }
            return luahost::LuaManager::Chunk{std::move(*source), std::move(chunk)};
        },
        [](const std::string& module) {
            // Works out the location again from the name alone, so it needs no `loader`.
            const content::ScriptModuleLocation where = content::LocateScriptModule(module);
            return "no entry '" + where.entry + "' in script bundle '" + where.bundle + "'";
        });
}

}  // namespace luagame
