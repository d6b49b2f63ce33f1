#pragma once
// The registry's Lua state manager ("LuaManager"): owns the game's Lua state. Binders
// and module loaders are registered first; StartHost() opens the runtime, runs the
// binders in order, installs the loaders and runs "Main.lua", then calls its Main().
//
//   auto& lua = registry.AddManager<LuaManager>("LuaManager");
//   lua.AddBinder([&prefs](lua_State* L) { BindPrefs(L, prefs); });
//   lua.AddLoader([](const std::string& module) -> std::optional<LuaManager::Chunk> {...});
//   lua.StartHost();
//   lua.DoFile("Logic/Game");
//   auto results = lua.CallFunction("Game.OnInitOK", {});   // nullopt: missing or raised
//
// Every Lua error (in a module, a called function, a loader) is logged with its
// traceback; the caller goes on with its frame.

#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include <lua.hpp>

#include "engine/core/Component.h"
#include "luahost/LuaState.h"

namespace luahost {

class LuaManager : public engine::Component {
public:
    static constexpr const char* kRegistryName = "LuaManager";

    // Runs once the state is open, before any script; binds classes and functions.
    using Binder = std::function<void(lua_State*)>;
    // Source text of a module and the name its errors show ("@Logic/Game.lua").
    struct Chunk {
        std::string source;
        std::string chunkName;
    };
    // Finds a module by the name given to require or DoFile; nullopt when it has none.
    // May throw: the message becomes the module's load error.
    using Loader = std::function<std::optional<Chunk>(const std::string& module)>;
    // What a loader says when it lacks a module (one line of require's "not found" text).
    using MissText = std::function<std::string(const std::string& module)>;

    LuaManager() = default;
    ~LuaManager() override;

    const char* TypeName() const override { return "LuaManager"; }
    bool WantsUpdate() const override { return false; }
    void Awake() override;
    void OnDestroy() override { Close(); }

    // Both take effect when the state opens; on a running state a binder runs at once and
    // a loader goes after those added before.
    void AddBinder(Binder binder);
    void AddLoader(Loader loader, MissText miss = {});
    // A folder of loose script files, searched after the loaders: module "a/b", "a.b" or
    // "a/b.lua" is <folder>/a/b.lua. Not searched once the loaders are sealed.
    void AddSearchFolder(std::string folder);
    // From now on only package.preload and the host's loaders answer require and DoFile:
    // the loose folders, Lua's own file searcher and its native-library searchers are
    // taken out, and package.path and package.cpath emptied. Applies to the running state
    // at once and to every later start.
    void SealLoaders();
    bool sealed() const { return sealed_; }

    // Opens the runtime, runs the binders and installs the loaders (no script runs).
    // False when it was already open or the state could not be made.
    bool OpenState();
    // OpenState(), then runs "Main.lua" and calls its global Main(). Safe to call again:
    // a running host is left as it is (Ok). Closed when the state could not be made;
    // NotFound when Main.lua has no Main() (logged); a failure of Main.lua or Main() is
    // its status (logged, the state stays open).
    CallStatus StartHost();
    bool IsRunning() const { return lua_.IsOpen(); }

    // Runs the module's file each time it is called (unlike require, which caches),
    // found through the same loaders as require.
    CallStatus DoFile(const std::string& module);
    // Calls the global function at the dotted name ("Game.OnInitOK"); its results, or
    // nullopt when it is missing (logged, nothing called) or raised (logged).
    std::optional<std::vector<LuaValue>> CallFunction(std::string_view dottedName,
                                                      const std::vector<LuaValue>& args = {});
    CallStatus Invoke(std::string_view dottedName, const std::vector<LuaValue>& args = {},
                      std::vector<LuaValue>* results = nullptr) {
        return lua_.Invoke(dottedName, args, results);
    }
    // Message and traceback of the last failed call into the state (see LuaState).
    const std::string& LastError() const { return lua_.LastError(); }
    template <class... A>
    std::optional<std::vector<LuaValue>> Call(std::string_view dottedName, A&&... args) {
        return lua_.Call(dottedName, std::forward<A>(args)...);
    }

    void LuaGC() { lua_.Collect(); }
    // Disposes of the runtime; binders and loaders are kept for a later start.
    void Close();

    // Markdown listing of everything bound (empty before OpenState).
    std::string DumpLuaApi(std::string_view intro = {}) const { return lua_.DumpLuaApi(intro); }
    LuaState& state() { return lua_; }

private:
    void InstallLoader(size_t index);
    void InstallLooseFolders();
    // Drops every package.loaders entry after the preload searcher and the host's loaders.
    void ApplySeal();
    void InstallLoaderAt(const Loader& loader, MissText miss, int position);

    LuaState lua_;
    std::vector<Binder> binders_;
    struct HostLoader {
        Loader find;
        MissText miss;
    };
    std::vector<HostLoader> loaders_;
    std::vector<std::string> search_folders_;
    int dofile_ref_ = LUA_NOREF;
    bool sealed_ = false;
    engine::ObjectId host_object_ = engine::kNoObject;  // known once awake in a scene
};

}  // namespace luahost
