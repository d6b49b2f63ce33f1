#include "luahost/engine/EngineLua.h"

#include "engine/loop/Engine.h"

namespace luahost {

void BindEngine(lua_State* L, engine::Engine& engine, engine::Prefs& prefs) {
    BindMath(L);
    BindGameObjects(L, engine.scene());
    BindPhysics(L);
    BindAnimation(L);
    BindRender(L);
    BindTime(L, engine.time());
    BindInput(L, engine.input());
    BindPrefs(L, prefs);
}

}  // namespace luahost
