#pragma once
// Finds the Lua game scripts in the script bundles of the data path. The bundles are
// opened once, in a fixed order, when the Lua host starts; a module name maps to an entry
// by one rule ("Logic/Game" -> "Game.lua.bytes" in "lua_logic"). Added to the LuaManager
// as a module loader, so `require` and the host's own module runs use it.

#include <cstdint>
#include <filesystem>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "engine/bundle/AssetBundleArchive.h"
#include "luahost/managers/LuaManager.h"

namespace luagame {

class LuaSourceLoader {
public:
    // The Lua host's own binding-support bundle, opened fifth.
    static constexpr const char* kBindingBundleFolder = "luahost";

    // The script bundle files in the order they are opened, relative to the data path.
    static std::vector<std::string> BundleFiles();

    // Opens every listed bundle under `dataPath`. A missing file is passed over silently,
    // a file that cannot be opened with a logged error; its modules are then not found.
    void OpenBundles(const std::filesystem::path& dataPath);
    // Registers a bundle under `name` (as OpenBundles does for each file).
    void AddBundle(std::string name, engine::AssetBundleArchive bundle);

    // The module's source text, or nothing when its bundle or entry is missing.
    std::optional<std::string> ReadModule(std::string_view name) const;
    std::vector<std::string> BundleNames() const;

    // Adds `loader` to the module loaders of `lua` (it keeps the loader alive); a module it
    // lacks is reported with the bundle and entry it looked for.
    static void AddTo(luahost::LuaManager& lua, std::shared_ptr<LuaSourceLoader> loader);

private:
    std::map<std::string, engine::AssetBundleArchive, std::less<>> bundles_;
};

}  // namespace luagame
