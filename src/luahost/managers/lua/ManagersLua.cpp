#include "luahost/managers/lua/ManagersLua.h"

#include <algorithm>
#include <filesystem>
#include <memory>
#include <mutex>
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

engine::Task CloseAtEndOfFrame(engine::Ref<LuaManager> lua) {
    co_await engine::EndOfFrame{};
    if (LuaManager* manager = lua.Get()) {
        manager->Close();
    }
}

// The script asking is running in the state: it closes once no call from it is left.
void Close(LuaManager& lua) {
    lua.StartTask(CloseAtEndOfFrame(engine::Ref<LuaManager>(&lua)));
}

// TimerManager -------------------------------------------------------------------------

TimerManager::TimerId AddTimerEvent(TimerManager& timers, Script func) {
    std::shared_ptr<LuaFunction> tick = Keep(std::move(func), 2);
    return timers.AddTimerEvent([tick] { tick->Call(); });
}

// ThreadManager ------------------------------------------------------------------------

ThreadEvent NewThreadEvent(std::string key, std::vector<std::string> params) {
    return ThreadEvent{std::move(key), std::move(params)};
}

NotiData NewNotiData(std::string evName, std::string evParam) {
    return NotiData{std::move(evName), std::move(evParam), true, {}};
}

// What the worker thread leaves for the main thread.
struct Delivery {
    std::mutex lock;
    std::optional<NotiData> data;
};

engine::Task Deliver(std::shared_ptr<Delivery> delivery, std::shared_ptr<LuaFunction> func) {
    engine::WaitUntil arrived{[delivery] {
        std::lock_guard hold(delivery->lock);
        return delivery->data.has_value();
    }};
    co_await arrived;
    NotiData data;
    {
        std::lock_guard hold(delivery->lock);
        data = std::move(*delivery->data);
    }
    func->Call(data);
    func->Release();
}

}  // namespace

void CheckScriptDownload(const std::string& url, const std::string& file, const std::string& folder,
                         int urlArg, int fileArg) {
    if (!url.starts_with("http://") && !url.starts_with("https://")) {
        throw ArgError(urlArg, "an http:// or https:// address expected");
    }
    if (folder.empty()) {
        throw ArgError(fileArg, "scripts have no download folder here");
    }
    namespace fs = std::filesystem;
    fs::path root = fs::path(folder).lexically_normal();
    if (root.filename().empty()) {
        root = root.parent_path();  // "a/b/" -> "a/b"
    }
    const fs::path target = fs::path(file).lexically_normal();
    const auto [end, rest] = std::mismatch(root.begin(), root.end(), target.begin(), target.end());
    if (end != root.end() || rest == target.end() || target.filename().empty()) {
        throw ArgError(fileArg, "the file must lie in " + root.string());
    }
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

    ClassBinder<ThreadEvent>(L, "ThreadEvent")
        .Static<&NewThreadEvent>("New")
        .Field<&ThreadEvent::key>("key")
        .Field<&ThreadEvent::params>("params");
    ClassBinder<NotiData>(L, "NotiData")
        .Static<&NewNotiData>("New")
        .Field<&NotiData::evName>("evName")
        .Field<&NotiData::evParam>("evParam")
        .Field<&NotiData::ok>("ok")
        .Field<&NotiData::error>("error");
    ClassBinder<ThreadManager>(L, "ThreadManager")
        .Base<engine::Component>()
        .Method("AddEvent", [downloadFolder = options.downloadFolder](
                                ThreadManager& threads, const ThreadEvent& event, Script func) {
            if (event.key != ThreadManager::kUpdateDownload || event.params.size() != 2) {
                throw ArgError(2, std::string("a ThreadEvent with key \"") +
                                      ThreadManager::kUpdateDownload +
                                      "\" and params {address, file} expected");
            }
            CheckScriptDownload(event.params[0], event.params[1],
                                downloadFolder ? downloadFolder() : std::string(), 2, 2);
            auto delivery = std::make_shared<Delivery>();
            std::shared_ptr<LuaFunction> callback;
            if (func && func->IsSet()) {
                callback = std::make_shared<LuaFunction>(std::move(*func));
            }
            // The worker only leaves the record; the script is called on the main
            // thread, by a task that ends with the manager.
            threads.AddEvent(event, [delivery](const NotiData& data) {
                std::lock_guard hold(delivery->lock);
                delivery->data = data;
            });
            if (callback) {
                threads.StartTask(Deliver(delivery, callback));
            }
        });

    ClassBinder<ObjectPoolManager>(L, "ObjectPoolManager")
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
        .Method<&ObjectPoolManager::Get>("Get")
        .Method<&ObjectPoolManager::Release>("Release")
        .Method<&ObjectPoolManager::CountInactive>("CountInactive");
}

}  // namespace luahost
