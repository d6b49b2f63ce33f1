#pragma once
// Relays an object's lifecycle steps to one script function as state words: "Awake",
// "Start", "Update" (each frame), "FixedUpdate" (each physics step) and "OnDestroy".
// A function set after a step has happened does not receive it.

#include "engine/core/Component.h"
#include "luahost/LuaFunction.h"

namespace luagame {

class LuaMonoComponent : public engine::Component {
public:
    const char* TypeName() const override { return "LuaMonoComponent"; }

    // Replaces any earlier function.
    void SetLuaCallback(luahost::LuaFunction luaCall) { callback = std::move(luaCall); }

    void Awake() override { Send("Awake"); }
    void Start() override { Send("Start"); }
    void Update() override { Send("Update"); }
    void FixedUpdate() override { Send("FixedUpdate"); }
    // "OnDestroy" goes out once, then the function is dropped.
    void OnDestroy() override;

    luahost::LuaFunction callback;

private:
    void Send(const char* step) const;
};

}  // namespace luagame
