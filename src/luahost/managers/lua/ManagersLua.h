#pragma once
// The Lua host's own managers as scripts reach them through ManagerRegistry.GetManager:
// "LuaManager" (DoFile, CallFunction, LuaGC, Close), "TimeManager" (AddTimerEvent,
// RemoveTimerEvent, StopTimerEvent, ResumeTimerEvent), "ThreadManager" (AddEvent with a
// ThreadEvent; the callback gets a NotiData on the main thread) and "ObjectPoolManager"
// (CreatePool, Get, Release).

#include <functional>
#include <string>

#include <lua.hpp>

#include "luahost/engine/EngineHandles.h"
#include "luahost/managers/LuaManager.h"
#include "luahost/managers/ObjectPoolManager.h"
#include "luahost/managers/ThreadManager.h"
#include "luahost/managers/TimerManager.h"

template <>
struct luahost::HandleTraits<luahost::LuaManager> : luahost::EngineObjectHandle<LuaManager> {};
template <>
struct luahost::HandleTraits<luahost::TimerManager> : luahost::EngineObjectHandle<TimerManager> {};
template <>
struct luahost::HandleTraits<luahost::ThreadManager> : luahost::EngineObjectHandle<ThreadManager> {
};
template <>
struct luahost::HandleTraits<luahost::ObjectPoolManager>
    : luahost::EngineObjectHandle<ObjectPoolManager> {};

namespace luahost {

struct ManagersLuaOptions {
    // The folder a script's downloads must lie in; with none, scripts cannot download.
    std::function<std::string()> downloadFolder;
};

void BindLuaHostManagers(lua_State* L, ManagersLuaOptions options);
// ThreadManager, ThreadEvent and NotiData alone (BindLuaHostManagers binds them too).
void BindThreadManager(lua_State* L, std::function<std::string()> downloadFolder);

// Refuses (a Lua argument error) a script's download that is not a web address or whose
// file does not lie inside `folder`; creates the file's folder. `urlArg` and `fileArg` are
// the argument positions named in the error.
void CheckScriptDownload(const std::string& url, const std::string& file, const std::string& folder,
                         int urlArg, int fileArg);

}  // namespace luahost
