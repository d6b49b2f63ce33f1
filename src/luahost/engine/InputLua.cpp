// Input: keys by the names scripts use ("a", "space") and the two axes.

#include <optional>
#include <string>
#include <string_view>

#include "engine/input/Input.h"
#include "luahost/binding/ClassBinder.h"
#include "luahost/engine/EngineLua.h"

namespace luahost {
namespace {

// An unknown name throws instead of reading as a key that is not pressed, so a misspelt key shows
// up at the call. GetKey, GetKeyDown and GetKeyUp all pass through here.
engine::KeyCode Key(std::string_view name) {
    std::optional<engine::KeyCode> key = engine::KeyCodeFromName(name);
    if (!key) {
        throw ScriptError("Input key named '" + std::string(name) + "' is unknown");
    }
    return *key;
}

// Tests whether a value is present, not what it is: an axis at rest returns 0, while an empty
// optional throws. The name is needed only for the message, which is why the callers pass the axis
// twice.
float Axis(std::optional<float> value, std::string_view name) {
    if (!value) {
        throw ScriptError("Input axis '" + std::string(name) +
                          "' is not set up (use \"Horizontal\" or \"Vertical\")");
    }
    return *value;
}

// The match is exact and case-sensitive: "down" gives Phase::Down, but "Down" throws.
engine::PointerEvent::Phase Phase(std::string_view name) {
    if (name == "down") {
        return engine::PointerEvent::Phase::Down;
    }
    if (name == "move") {
        return engine::PointerEvent::Phase::Move;
    }
    if (name == "up") {
        return engine::PointerEvent::Phase::Up;
    }
    throw ScriptError("Input pointer phase '" + std::string(name) +
                      "' is unknown (use \"down\", \"move\" or \"up\")");
}

}  // namespace

void BindInput(lua_State* L, engine::Input& input) {
    ClassBinder<NoInstances>(L, "Input")
        .Static("GetKey", [&input](std::string_view key) { return input.GetKey(Key(key)); })
        .Static("GetKeyDown", [&input](std::string_view key) { return input.GetKeyDown(Key(key)); })
        .Static("GetKeyUp", [&input](std::string_view key) { return input.GetKeyUp(Key(key)); })
        .Static("GetAxis",
                [&input](std::string_view axis) { return Axis(input.GetAxis(axis), axis); })
        .Static("GetAxisRaw",
                [&input](std::string_view axis) { return Axis(input.GetAxisRaw(axis), axis); })
        .StaticField("anyKeyDown", [&input] { return input.anyKeyDown(); })
        .StaticField("mousePosition", [&input] { return input.mousePosition(); })
        // Feeds a pointer event as the platform does, applied at the next frame's start:
        // tutorials and scripted UI checks press, move and release like a finger.
        .Static("QueuePointer",
                [&input](std::string_view phase, float x, float y, std::optional<int> pointerId) {
                    // Without a pointerId the event belongs to pointer 0, so QueuePointer("down",
                    // 10, 20) queues {0, Down, {10, 20}}. Phase runs while the argument is being
                    // built, so a bad phase name throws before anything is queued.
                    input.QueuePointer({pointerId.value_or(0), Phase(phase), {x, y}});
                });
}

}  // namespace luahost
