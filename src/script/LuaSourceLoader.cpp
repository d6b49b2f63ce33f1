#include "script/LuaSourceLoader.h"

#include <cctype>

#include "content/ScriptBundleNames.h"
#include "engine/log/Log.h"

namespace luagame {
namespace {

constexpr const char* kLoaderMeta = "luagame.LuaSourceLoader";

std::string Lower(std::string text) {
    for (char& c : text) {
        c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    }
    return text;
}

// "lua/lua_logic.unity3d" -> "lua_logic".
std::string RegisteredName(const std::string& file) {
    std::string name = Lower(file);
    if (name.starts_with("lua/")) {
        name.erase(0, 4);
    }
    if (name.ends_with(".unity3d")) {
        name.erase(name.size() - 8);
    }
    return name;
}

using Holder = std::shared_ptr<LuaSourceLoader>;

int CollectHolder(lua_State* L) {
    static_cast<Holder*>(lua_touserdata(L, 1))->~Holder();
    return 0;
}

// Pushes the module's chunk, or a message why it is not here; false when the chunk does
// not compile (its error is pushed).
bool PushChunk(lua_State* L, const LuaSourceLoader& loader, const std::string& name) {
    std::optional<std::string> source = loader.ReadModule(name);
    if (!source) {
        const content::ScriptModuleLocation where = content::LocateScriptModule(name);
        const std::string message =
            "\n\tno entry '" + where.entry + "' in script bundle '" + where.bundle + "'";
        lua_pushlstring(L, message.data(), message.size());
        return true;
    }
    const std::string chunkName = "@" + name;
    return luaL_loadbuffer(L, source->data(), source->size(), chunkName.c_str()) == 0;
}

// package.loaders searcher. Lua errors are raised only once no C++ object is alive.
int Search(lua_State* L) {
    const char* module = luaL_checkstring(L, 1);
    const Holder& loader = *static_cast<Holder*>(lua_touserdata(L, lua_upvalueindex(1)));
    if (!PushChunk(L, *loader, module)) {
        return lua_error(L);
    }
    return 1;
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
        const std::filesystem::path path = dataPath / Lower(file);
        std::error_code ec;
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

void LuaSourceLoader::AddBundle(std::string name, engine::AssetBundleArchive bundle) {
    bundles_.insert_or_assign(std::move(name), std::move(bundle));
}

std::optional<std::string> LuaSourceLoader::ReadModule(std::string_view name) const {
    const content::ScriptModuleLocation where = content::LocateScriptModule(name);
    auto bundle = bundles_.find(where.bundle);
    if (bundle == bundles_.end() || !bundle->second.Contains(where.entry)) {
        return std::nullopt;
    }
    auto bytes = bundle->second.Read(where.entry);
    if (!bytes) {
        engine::Log::Error("script " + std::string(name) + ": " + bytes.error());
        return std::nullopt;
    }
    return std::string(bytes.value().begin(), bytes.value().end());
}

std::vector<std::string> LuaSourceLoader::BundleNames() const {
    std::vector<std::string> names;
    for (const auto& [name, bundle] : bundles_) {
        names.push_back(name);
    }
    return names;
}

void LuaSourceLoader::Install(lua_State* L, std::shared_ptr<LuaSourceLoader> loader) {
    lua_getglobal(L, "package");
    lua_getfield(L, -1, "loaders");
    if (!lua_istable(L, -1)) {
        lua_pop(L, 2);
        engine::Log::Error("Lua host: package.loaders is missing; script bundles not hooked in");
        return;
    }
    const int loaders = lua_gettop(L);
    // Shift the file searchers up one place to make room after the preload searcher.
    for (int i = static_cast<int>(lua_objlen(L, loaders)); i >= 2; --i) {
        lua_rawgeti(L, loaders, i);
        lua_rawseti(L, loaders, i + 1);
    }
    new (lua_newuserdata(L, sizeof(Holder))) Holder(std::move(loader));
    if (luaL_newmetatable(L, kLoaderMeta)) {
        lua_pushcfunction(L, &CollectHolder);
        lua_setfield(L, -2, "__gc");
    }
    lua_setmetatable(L, -2);
    lua_pushcclosure(L, &Search, 1);
    lua_rawseti(L, loaders, 2);
    lua_pop(L, 2);
}

}  // namespace luagame
