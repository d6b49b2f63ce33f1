// ThreadManager, ThreadEvent and NotiData for the scripts: a download event runs on the
// worker thread, its callback on the main thread.

#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <vector>

#include "engine/task/Task.h"
#include "luahost/LuaFunction.h"
#include "luahost/binding/ClassBinder.h"
#include "luahost/managers/lua/ManagersLua.h"

namespace luahost {
namespace {

using Script = std::optional<LuaFunction>;

ThreadEvent NewThreadEvent(std::string key, std::vector<std::string> params) {
    return ThreadEvent{std::move(key), std::move(params)};
}

// A report made by a script starts out as a success, with ok true and an empty error.
NotiData NewNotiData(std::string evName, std::string evParam) {
    return NotiData{std::move(evName), std::move(evParam), true, {}};
}

// What the worker thread leaves for the main thread.
struct Delivery {
    // Guards `data`, which the worker thread writes while the main thread polls and takes it.
    std::mutex lock;
    // Empty until the job has reported; its presence is the signal the waiting task looks for.
    std::optional<NotiData> data;
};

}  // namespace

// The folder function is moved into AddEvent's closure and asked on every call, not at binding, so
// the folder may be settled later.
void BindThreadManager(lua_State* L, std::function<std::string()> downloadFolder) {
    ClassBinder<ThreadEvent>(L, "ThreadEvent")
        .Doc("A job for the worker thread: a key naming what to do and its parameters.")
        .Static<&NewThreadEvent>("New")
        .Doc("A job from its key (\"UpdateDownload\": address, file) and parameters.")
        .Field<&ThreadEvent::key>("key")
        .Doc("What to do.")
        .Field<&ThreadEvent::params>("params")
        .Doc("Its parameters (e.g. the address and the file to download).");
    ClassBinder<NotiData>(L, "NotiData")
        .Doc("What a finished worker-thread job reports.")
        .Static<&NewNotiData>("New")
        .Doc("A report from an event name and a parameter.")
        .Field<&NotiData::evName>("evName")
        .Doc("The event name (what was done).")
        .Field<&NotiData::evParam>("evParam")
        .Doc("Its parameter (e.g. the file).")
        .Field<&NotiData::ok>("ok")
        .Doc("True when the job succeeded.")
        .Field<&NotiData::error>("error")
        .Doc("Why it failed (empty on success).");
    ClassBinder<ThreadManager>(L, "ThreadManager")
        .Doc("Runs jobs (extracting, downloading) on a worker thread.")
        .Base<engine::Component>()
        .Method("AddEvent",
                [downloadFolder = std::move(downloadFolder)](
                    ThreadManager& threads, const ThreadEvent& event, Script func) {
                    // A download is the one job scripts may queue. The count is checked before
                    // params[0] and params[1] are read, so {address} alone is refused. The error
                    // names argument 2 because the manager itself is argument 1.
                    if (event.key != ThreadManager::kUpdateDownload || event.params.size() != 2) {
                        throw ArgError(2, std::string("a ThreadEvent with key \"") +
                                              ThreadManager::kUpdateDownload +
                                              "\" and params {address, file} expected");
                    }
                    // Address and file both travel inside the event, so both positions are 2. This
                    // runs before anything is queued: a refused download leaves no job behind.
                    // Without a folder function the folder is passed as "".
                    CheckScriptDownload(event.params[0], event.params[1],
                                        downloadFolder ? downloadFolder() : std::string(), 2, 2);
                    // Shared by the worker's callback and the waiting task, because either may
                    // finish first: if the manager ends the task early, the worker still has a
                    // live record to write to.
                    auto delivery = std::make_shared<Delivery>();
                    std::shared_ptr<LuaFunction> callback;
                    if (func && func->IsSet()) {
                        callback = std::make_shared<LuaFunction>(std::move(*func));
                    }
                    // The worker only leaves the record; the script is called on the main
                    // thread, by a task that ends with the manager.
                    threads.AddEvent(event, [delivery](const NotiData& data) {
                        std::lock_guard hold(delivery->lock);
                        // A copy, since `data` is a reference owned by the caller. No Lua is
                        // touched on this thread.
                        delivery->data = data;
                    });
                    // With no callback the job still runs, and its report is dropped with the
                    // record.
                    if (!callback) {
                        return;
                    }
                    // A lambda, not a free function: clang 14 cannot build free coroutines under
                    // the fuzzing build's function sanitizer.
                    threads.StartTask([](std::shared_ptr<Delivery> delivery,
                                         std::shared_ptr<LuaFunction> func) -> engine::Task {
                        // The record and the function come in as parameters, which the coroutine
                        // frame keeps. Captures would live in the temporary lambda, which is gone
                        // by the time the task resumes.
                        engine::WaitUntil arrived{[delivery] {
                            std::lock_guard hold(delivery->lock);
                            return delivery->data.has_value();
                        }};
                        co_await arrived;
                        NotiData data;
                        {
                            // The lock is held just for the move, so the script's callback never
                            // runs under it.
                            std::lock_guard hold(delivery->lock);
                            data = std::move(*delivery->data);
                        }
                        func->Call(data);
                        // A job reports once, so the function is let go right after its call.
                        func->Release();
                    }(delivery, callback));
                })
        .Doc("Queues a job; f(NotiData) is called on the main thread when it ends.");
}

}  // namespace luahost
