/*
 * Fills one Lua state with the engine's types, running BindGameObjects before the UI, audio,
 * physics, animation and render binders, which build on its Component class.
 */
#include "luahost/engine/EngineLua.h"

#include "engine/loop/Engine.h"
#include "engine/ui/UiSystem.h"

namespace luahost {

void BindEngine(lua_State* L, engine::Engine& engine, engine::Prefs& prefs) {
    BindMath(L);
    BindGameObjects(L, engine.scene());
    BindUi(L, engine.scene().Service<engine::UiSystem>());
    BindAudio(L);
    BindPhysics(L);
    BindAnimation(L);
    BindRender(L);
    BindTime(L, engine.time());
    BindInput(L, engine.input());
    BindPrefs(L, prefs);
}

}  // namespace luahost
