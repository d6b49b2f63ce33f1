/*
 * Makes the managers callable from Lua, with small adapters where a C++ signature does not suit a
 * script. Script functions are wrapped so that C++ callbacks can hold them, and unusable arguments
 * throw ArgError with their position. Positions count the manager itself as 1, so the first
 * argument a script passes is 2.
 */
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
        .Base<engine::Component>()
        .Method<&DoFile>("DoFile")
        .Method<&CallFunction>("CallFunction")
        .Method<&LuaManager::LuaGC>("LuaGC")
        .Method<&Close>("Close");

    ClassBinder<TimerManager>(L, "TimerManager")
        .Base<engine::Component>()
        .Property<&TimerManager::interval>("interval")
        .Method<&AddTimerEvent>("AddTimerEvent")
        .Method<&TimerManager::RemoveTimerEvent>("RemoveTimerEvent")
        .Method<&TimerManager::StopTimerEvent>("StopTimerEvent")
        .Method<&TimerManager::ResumeTimerEvent>("ResumeTimerEvent");

    BindThreadManager(L, std::move(options.downloadFolder));

    ClassBinder<ObjectPoolManager>(L, "ObjectPoolManager")
        .Base<engine::Component>()
        .Method("CreatePool",
                [](ObjectPoolManager& pools, const std::string& name, int initialSize, int capacity,
                   engine::GameObject& original) {
                    // The manager is argument 1 and the name 2, which makes the sizes 3 and 4;
                    // when both are negative, the first is reported.
                    if (initialSize < 0 || capacity < 0) {
                        throw ArgError(initialSize < 0 ? 3 : 4, "must not be negative");
                    }
                    // The factory stays in the pool long after this call, so it holds a Ref and
                    // not a plain reference. Once the original is destroyed the factory returns
                    // null, and so does Get when no free object is left.
                    engine::Ref<engine::GameObject> source(original);
                    pools.CreatePool(name, initialSize, capacity,
                                     [source]() -> engine::GameObject* {
                                         const engine::GameObject* from = source.Get();
                                         return from ? engine::Instantiate(*from) : nullptr;
                                     });
                })
        .Method<&ObjectPoolManager::Get>("Get")
        .Method<&ObjectPoolManager::Release>("Release")
        .Method<&ObjectPoolManager::CountInactive>("CountInactive");
}

}  // namespace luahost
