// Time: the frame timing of the running engine, as fields of the Time table.

#include <cmath>
#include <cstdint>
#include <cstdio>
#include <string>

#include "engine/time/Time.h"
#include "luahost/binding/ClassBinder.h"
#include "luahost/engine/EngineLua.h"

namespace luahost {
namespace {

// Gives scripts a static table whose getters read the engine's clock anew on each access, so
// nothing is cached. Two of the fields also have setters, which check the range and throw a
// ScriptError before they store anything. The number formatter serves the messages of those
// errors.
std::string NumberText(double value) {
    char text[32];
    // std::to_string would print 0.00000001 as 0.000000, while this format gives 1e-08, so the
    // message shows the number refused.
    std::snprintf(text, sizeof text, "%.14g", value);
    return text;
}

}  // namespace

// The lambdas keep a reference to time, so it must outlive the scripts' use of the table.
void BindTime(lua_State* L, engine::Time& time) {
    ClassBinder<NoInstances>(L, "Time")
        .Doc("The game's clock.")
        .StaticField("deltaTime", [&time] { return time.deltaTime; })
        .Doc("Seconds the last frame took, scaled by timeScale (1/60 in fixed-step runs).")
        .StaticField("unscaledDeltaTime", [&time] { return time.unscaledDeltaTime; })
        .Doc("Seconds the last frame took, not scaled.")
        .StaticField("time", [&time] { return time.time; })
        .Doc("Scaled seconds since the game started.")
        .StaticField("unscaledTime", [&time] { return time.unscaledTime; })
        .Doc("Unscaled seconds since the game started.")
        .StaticField("realtimeSinceStartup", [&time] { return time.realtimeSinceStartup; })
        .Doc("Real seconds since start, whatever the scale.")
        .StaticField("frameCount", [&time] { return time.frameCount; })
        .Doc("Frames since start.")
        .StaticField(
            "timeScale", [&time] { return time.timeScale; },
            [&time](double scale) {
                // Negated on purpose: comparisons with NaN are false, so NaN is refused here,
                // while testing for scale < 0 or scale > max would let it pass.
                if (!(scale >= 0 && scale <= engine::Time::kMaxTimeScale)) {
                    throw ScriptError("Time.timeScale must be a number from 0 to 100, not " +
                                      NumberText(scale));
                }
                time.timeScale = static_cast<float>(scale);
            })
        .Doc("How fast game time runs: 1 normal, 0 frozen.")
        .StaticField(
            "fixedDeltaTime", [&time] { return time.fixedDeltaTime; },
            [&time](double step) {
                if (!(step >= engine::Time::kMinFixedDeltaTime &&
                      step <= engine::Time::kMaxFixedDeltaTime)) {
                    // The limits are written out in the text, so a change to the constants needs a
                    // change here.
                    throw ScriptError(
                        "Time.fixedDeltaTime must be a number from 0.0001 to 1, not " +
                        NumberText(step));
                }
                time.fixedDeltaTime = static_cast<float>(step);
            })
        .Doc("The fixed step of the physics, in seconds.");
}

}  // namespace luahost
