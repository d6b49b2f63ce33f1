// Time: the frame timing of the running engine, as fields of the Time table.

#include <cmath>
#include <cstdint>

#include "engine/time/Time.h"
#include "luahost/binding/ClassBinder.h"
#include "luahost/engine/EngineLua.h"

namespace luahost {

void BindTime(lua_State* L, engine::Time& time) {
    ClassBinder<NoInstances>(L, "Time")
        .StaticField("deltaTime", [&time] { return time.deltaTime; })
        .StaticField("unscaledDeltaTime", [&time] { return time.unscaledDeltaTime; })
        .StaticField("time", [&time] { return time.time; })
        .StaticField("unscaledTime", [&time] { return time.unscaledTime; })
        .StaticField("realtimeSinceStartup", [&time] { return time.realtimeSinceStartup; })
        .StaticField("frameCount", [&time] { return time.frameCount; })
        .StaticField(
            "timeScale", [&time] { return time.timeScale; },
            [&time](float scale) {
                if (!(scale >= 0) || !std::isfinite(scale)) {
                    throw ScriptError("Time.timeScale must be a finite number of at least 0");
                }
                time.timeScale = scale;
            })
        .StaticField(
            "fixedDeltaTime", [&time] { return time.fixedDeltaTime; },
            [&time](float step) {
                if (!(step > 0) || !std::isfinite(step)) {
                    throw ScriptError("Time.fixedDeltaTime must be a finite number above 0");
                }
                time.fixedDeltaTime = step;
            });
}

}  // namespace luahost
