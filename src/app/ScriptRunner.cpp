/*
 * Drives one Lua chunk as a coroutine across frames. Begin() loads the file, moves the chunk onto
 * a new Lua thread and starts the task Run(), which calls Step() once per frame until it returns
 * false. The endings found here go through End(), which sets finished_ so that a later step or a
 * deactivated object does not report again.
 */
#include "app/ScriptRunner.h"

#include <fstream>
#include <sstream>

#include "engine/log/Log.h"
#include "luahost/ProtectedCall.h"
#include "luahost/Traceback.h"

namespace luagame {

ScriptRunner::ScriptRunner(luahost::LuaManager& lua, std::string path, OnEnd onEnd)
    : lua_(lua), path_(std::move(path)), on_end_(std::move(onEnd)) {}

void ScriptRunner::Begin() {
    luahost::LuaManager* lua = lua_.Get();
    if (!lua || !lua->IsRunning()) {
        engine::Log::Error("--script " + path_ + ": the Lua host is not running");
        End(1);
        return;
    }
    std::ifstream in(path_, std::ios::binary);
    std::ostringstream text;
    text << in.rdbuf();
    // Tests that the file could be opened; an empty file passes and runs as an empty chunk.
    if (!in) {
        engine::Log::Error("--script: cannot read " + path_);
        End(1);
        return;
    }
    lua_State* L = lua->state().Raw();
    std::string source = text.str();
    std::string chunkName = "@" + path_;
    if (luaL_loadbuffer(L, source.data(), source.size(), chunkName.c_str()) != 0) {
        engine::Log::Error("--script: " + luahost::ErrorText(L, -1));
        lua_pop(L, 1);
        End(1);
        return;
    }
    // The chunk lies under the new thread on L's stack, so the thread is popped before lua_xmove
    // takes the chunk. thread_ must hold the thread first, or the collector could free the
    // coroutine.
    lua_State* co = lua_newthread(L);
    thread_ = luahost::LuaRef::FromStack(L, -1);
    lua_pop(L, 1);
    lua_xmove(L, co, 1);
    StartTask(Run());
}

engine::Task ScriptRunner::Run() {
    // The script starts in the first frame after start-up.
    do {
        co_await engine::NextFrame{};
    } while (Step());
}

void ScriptRunner::OnDisable() {
    // Only the object going inactive (or away) stops the task; a disabled runner goes on.
    if (enabled() && thread_.Valid() && !finished_) {
        engine::Log::Error("--script " + path_ +
                           " stopped: the object running it was deactivated or destroyed");
        End(1);
    }
}

void ScriptRunner::OnDestroy() {
    if (thread_.Valid() && !finished_) {
        engine::Log::Error("--script " + path_ + " stopped: the object running it was destroyed");
        End(1);
    }
}

bool ScriptRunner::Step() {
    if (finished_) {
        return false;
    }
    luahost::LuaManager* lua = lua_.Get();
    if (!lua || !lua->IsRunning() || !thread_.Valid()) {
        engine::Log::Error("--script " + path_ + ": the Lua host went away");
        End(1);
        return false;
    }
    lua_State* L = lua->state().Raw();
    thread_.Push(L);
    lua_State* co = lua_tothread(L, -1);
    lua_pop(L, 1);
    // The script may deactivate its own object, which runs OnDisable() and End() inside
    // lua_resume; the flag makes End() keep the reference until the call is back.
    resuming_ = true;
    int rc = lua_resume(co, 0);
    resuming_ = false;
    if (finished_) {
        thread_ = {};  // ended while it ran (its object was deactivated)
        return false;
    }
    if (rc == LUA_YIELD) {
        lua_settop(co, 0);  // values given to yield mean nothing here
        return true;
    }
    if (rc == 0) {
        End(0);
        return false;
    }
    // Read on the main thread: the script's own has died with the error.
    lua_xmove(co, L, 1);
    const std::string message = luahost::ErrorText(L, -1);
    lua_pop(L, 1);
    // An error leaves co's stack as it was, so the traceback can still show where the script
    // failed.
    luahost::PushTraceback(L, co, message.c_str(), 0);
    engine::Log::Error("--script " + path_ + " failed: " + luahost::ErrorText(L, -1));
    lua_pop(L, 1);
    End(1);
    return false;
}

// finished_ is set before the callback runs, so a callback that deactivates the object does not
// end the run twice.
void ScriptRunner::End(int exitCode) {
    finished_ = true;
    if (!resuming_) {
        thread_ = {};
    }
    if (on_end_) {
        on_end_(exitCode);
    }
}

}  // namespace luagame
