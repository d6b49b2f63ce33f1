#include "luahost/managers/lua/ManagersLua.h"

#include <algorithm>
#include <filesystem>
#include <memory>
#include <optional>
#include <vector>

#include "engine/core/Ref.h"
#include "engine/reflect/Instantiate.h"
#include "engine/task/Task.h"
#include "luahost/LuaFunction.h"
#include "luahost/binding/ClassBinder.h"

namespace luahost {
namespace {

using Script = std::optional<LuaFunction>;

// Returns a shared pointer because std::function needs a callable it can copy, and TimerManager
// copies the tick before each call; the copies then share one LuaFunction. A missing or unset
// function is refused here, when the script registers it, rather than at the first call.
std::shared_ptr<LuaFunction> Keep(Script func, int arg) {
    if (!func || !func->IsSet()) {
        throw ArgError(arg, "function expected");
    }
    return std::make_shared<LuaFunction>(std::move(*func));
}

// LuaManager ---------------------------------------------------------------------------

bool DoFile(LuaManager& lua, const std::string& module) {
    return lua.DoFile(module) == CallStatus::Ok;
}

std::optional<std::vector<LuaValue>> CallFunction(LuaManager& lua, const std::string& name,
                                                  LuaRest args) {
    return lua.CallFunction(name, args.values);
}

// The script asking is running in the state: it closes once no call from it is left.
void Close(LuaManager& lua) {
    // A lambda, not a free function: clang 14 cannot build free coroutines under the
    // fuzzing build's function sanitizer.
    lua.StartTask([](engine::Ref<LuaManager> self) -> engine::Task {
        // The reference to the manager is a coroutine parameter and not a capture: parameters are
        // copied into the coroutine's frame, while the lambda object is gone by the time the task
        // resumes. It is a Ref because the manager may be destroyed before the frame ends.
        co_await engine::EndOfFrame{};
        if (LuaManager* manager = self.Get()) {
            manager->Close();
        }
    }(engine::Ref<LuaManager>(&lua)));
}

// TimerManager -------------------------------------------------------------------------

TimerManager::TimerId AddTimerEvent(TimerManager& timers, Script func) {
    std::shared_ptr<LuaFunction> tick = Keep(std::move(func), 2);
    return timers.AddTimerEvent([tick] { tick->Call(); });
}

}  // namespace

// Accepts a download when the address is http or https and the file lies below the given folder,
// then creates the folders leading to it. The file is not joined to the folder: its own path has
// to begin with the folder's parts.
void CheckScriptDownload(const std::string& url, const std::string& file, const std::string& folder,
                         int urlArg, int fileArg) {
    if (!url.starts_with("http://") && !url.starts_with("https://")) {
        throw ArgError(urlArg, "an http:// or https:// address expected");
    }
    if (folder.empty()) {
        throw ArgError(fileArg, "scripts have no download folder here");
    }
    namespace fs = std::filesystem;
    // Normalising resolves "." and ".." first, so "a/b/../x" is compared as "a/x" and does not
    // count as lying in "a/b".
    fs::path root = fs::path(folder).lexically_normal();
    // A trailing slash leaves an empty last part, which would match no part of the file's path.
    if (root.filename().empty()) {
        root = root.parent_path();  // "a/b/" -> "a/b"
    }
    const fs::path target = fs::path(file).lexically_normal();
    // Compares whole path parts, not characters. For root "a/b", the file "a/b/c.lua" uses up the
    // root and leaves "c.lua", so it passes; "a/bc/x" stops at "bc". "a/b" itself leaves nothing
    // after the root, and "a/b/c/" has no file name, so both are refused.
    const auto [end, rest] = std::mismatch(root.begin(), root.end(), target.begin(), target.end());
    if (end != root.end() || rest == target.end() || target.filename().empty()) {
        throw ArgError(fileArg, "the file must lie in " + root.string());
    }
    // The error_code overload reports a failure through ec instead of throwing, so the script gets
    // no error from this step.
    std::error_code ec;
    fs::create_directories(target.parent_path(), ec);
}

void BindLuaHostManagers(lua_State* L, ManagersLuaOptions options) {
    ClassBinder<LuaManager>(L, "LuaManager")
        .Doc("The Lua host: the state the game's scripts run in.")
        .Base<engine::Component>()
        .Method<&DoFile>("DoFile")
        .Doc(
            "Runs a module of the script bundles by name (\"Logic/Game\"); false on an error "
            "(logged).")
        .Method<&CallFunction>("CallFunction")
        .Doc(
            "Calls a global function by dotted name (\"Game.OnInitOK\") and returns its results, "
            "or nil when missing or on an error.")
        .Method<&LuaManager::LuaGC>("LuaGC")
        .Doc("Runs a full garbage collection.")
        .Method<&Close>("Close")
        .Doc("Closes the Lua state; nothing more runs in it.");

    ClassBinder<TimerManager>(L, "TimerManager")
        .Doc("Calls functions again and again at a fixed interval of real seconds.")
        .Base<engine::Component>()
        .Property<&TimerManager::interval>("interval")
        .Doc("The interval in seconds (2 by default).")
        .Method<&AddTimerEvent>("AddTimerEvent")
        .Doc("Calls the function every interval; returns its id.")
        .Method<&TimerManager::RemoveTimerEvent>("RemoveTimerEvent")
        .Doc("Removes the timer with that id.")
        .Method<&TimerManager::StopTimerEvent>("StopTimerEvent")
        .Doc("Pauses the timer with that id.")
        .Method<&TimerManager::ResumeTimerEvent>("ResumeTimerEvent")
        .Doc("Goes on with a paused timer.");

    BindThreadManager(L, std::move(options.downloadFolder));

    ClassBinder<ObjectPoolManager>(L, "ObjectPoolManager")
        .Doc("Pools of copies of an object, reused instead of made and destroyed.")
        .Base<engine::Component>()
        .Method("CreatePool",
                [](ObjectPoolManager& pools, const std::string& name, int initialSize, int capacity,
                   engine::GameObject& original) {
                    if (initialSize < 0 || capacity < 0) {
                        throw ArgError(initialSize < 0 ? 3 : 4, "must not be negative");
                    }
                    engine::Ref<engine::GameObject> source(original);
                    pools.CreatePool(name, initialSize, capacity,
                                     [source]() -> engine::GameObject* {
                                         const engine::GameObject* from = source.Get();
                                         return from ? engine::Instantiate(*from) : nullptr;
                                     });
                })
        .Doc(
            "Makes a pool by name: copies of the object made up front (initial count) and kept up "
            "to a most.")
        .Method<&ObjectPoolManager::Get>("Get")
        .Doc(
            "An object from the named pool (made when the pool is empty), active; nil for an "
            "unknown pool.")
        .Method<&ObjectPoolManager::Release>("Release")
        .Doc("Gives an object back to the named pool, hidden (destroyed when the pool is full).")
        .Method<&ObjectPoolManager::CountInactive>("CountInactive")
        .Doc("How many objects wait in the named pool.");
}

}  // namespace luahost
