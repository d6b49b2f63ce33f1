// Input: keys by the names scripts use ("a", "space") and the two axes.

#include <optional>
#include <string>
#include <string_view>

#include "engine/input/Input.h"
#include "luahost/binding/ClassBinder.h"
#include "luahost/engine/EngineLua.h"

namespace luahost {
namespace {

// Lets scripts ask about keys, axes and pointer events by text name. A call from Lua reaches a
// lambda in BindInput, which passes the name through a helper here and hands the result to
// engine::Input. An unknown name ends as a ScriptError that quotes it, so a misspelt key can't
// pass for one that isn't pressed.
engine::KeyCode Key(std::string_view name) {
    std::optional<engine::KeyCode> key = engine::KeyCodeFromName(name);
    if (!key) {
        throw ScriptError("Input key named '" + std::string(name) + "' is unknown");
    }
    return *key;
}

// Takes the lookup's result instead of doing the lookup, so GetAxis and GetAxisRaw share one
// error; the name only serves the message. The test is for presence, not value: an axis at 0 is
// returned as 0.
float Axis(std::optional<float> value, std::string_view name) {
    if (!value) {
        throw ScriptError("Input axis '" + std::string(name) +
                          "' is not set up (use \"Horizontal\" or \"Vertical\")");
    }
    return *value;
}

engine::PointerEvent::Phase Phase(std::string_view name) {
    if (const std::optional<engine::PointerEvent::Phase> phase =
            engine::PointerPhaseFromName(name)) {
        return *phase;
    }
    throw ScriptError("Input pointer phase '" + std::string(name) +
                      "' is unknown (use \"down\", \"move\" or \"up\")");
}

}  // namespace

// The lambdas capture the input by reference, so it must outlive every script call made through
// this state.
void BindInput(lua_State* L, engine::Input& input) {
    ClassBinder<NoInstances>(L, "Input")
        .Doc("The keyboard and pointer state of this frame.")
        .Static("GetKey", [&input](std::string_view key) { return input.GetKey(Key(key)); })
        .Doc(
            "True while the named key is held: a, d, s, w, left, right, up, down, space, return, "
            "escape.")
        .Static("GetKeyDown", [&input](std::string_view key) { return input.GetKeyDown(Key(key)); })
        .Doc("True in the frame the named key went down.")
        .Static("GetKeyUp", [&input](std::string_view key) { return input.GetKeyUp(Key(key)); })
        .Doc("True in the frame the named key went up.")
        .Static("GetAxis",
                [&input](std::string_view axis) { return Axis(input.GetAxis(axis), axis); })
        .Doc("The named axis (\"Horizontal\", \"Vertical\") from -1 to 1.")
        .Static("GetAxisRaw",
                [&input](std::string_view axis) { return Axis(input.GetAxisRaw(axis), axis); })
        .Doc("The named axis as -1, 0 or 1, unsmoothed.")
        .StaticField("anyKeyDown", [&input] { return input.anyKeyDown(); })
        .Doc("True in a frame in which any key or button went down.")
        .StaticField("mousePosition", [&input] { return input.mousePosition(); })
        .Doc("The pointer's position in screen pixels, origin bottom left.")
        // Feeds a pointer event as the platform does, applied at the next frame's start:
        // tutorials and scripted UI checks press, move and release like a finger.
        .Static("QueuePointer",
                [&input](std::string_view phase, float x, float y, std::optional<int> pointerId) {
                    // Phase runs while the event is being built, so an unknown phase throws before
                    // anything is queued. QueuePointer("down", 10, 20) from a script sends pointer
                    // 0, the phase for "down" and position {10, 20}.
                    input.QueuePointer({pointerId.value_or(0), Phase(phase), {x, y}});
                })
        .Doc(
            "Queues a pointer event (\"down\", \"move\" or \"up\" at x, y, pointer id 0 by "
            "default) for the next frame, as a touch would.");
}

}  // namespace luahost
