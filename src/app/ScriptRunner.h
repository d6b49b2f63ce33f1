#pragma once
// Runs a Lua file given with --script in the game's state: the chunk is a coroutine
// resumed once per frame in the task phase, so coroutine.yield() waits one frame. When
// the chunk returns, `onEnd(0)`; when it raises (or does not compile), the message and
// traceback are logged and `onEnd(1)`. When its object is deactivated or destroyed before
// the chunk ends (the Lua host goes with it), that is logged and `onEnd(1)` too.

#include <functional>
#include <string>

#include "engine/core/Component.h"
#include "engine/core/Ref.h"
#include "engine/task/Task.h"
#include "luahost/LuaValue.h"
#include "luahost/managers/LuaManager.h"

namespace luagame {

class ScriptRunner : public engine::Component {
public:
    using OnEnd = std::function<void(int exitCode)>;

    ScriptRunner(luahost::LuaManager& lua, std::string path, OnEnd onEnd);

    const char* TypeName() const override { return "ScriptRunner"; }
    bool WantsUpdate() const override { return false; }
    void OnDisable() override;
    void OnDestroy() override;

    // Loads the file and starts resuming it from the next frame on. The object must be
    // active.
    void Begin();
    bool finished() const { return finished_; }
    // The run is ending anyway: what follows (its object destroyed) is not reported.
    void Abandon() {
        finished_ = true;
        on_end_ = nullptr;
    }

private:
    engine::Task Run();
    // Resumes the coroutine once; false when it ended.
    bool Step();
    void End(int exitCode);

    engine::Ref<luahost::LuaManager> lua_;
    std::string path_;
    OnEnd on_end_;
    luahost::LuaRef thread_;
    bool finished_ = false;
    bool resuming_ = false;  // inside lua_resume: the thread must stay referenced
};

}  // namespace luagame
