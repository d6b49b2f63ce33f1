/*
 * Forwards lifecycle step names to one script function, if set.
 */
#include "ui/widgets/LuaMonoComponent.h"

namespace luagame {

void LuaMonoComponent::Send(const char* step) const {
    if (callback.IsSet()) {
        callback.Call(step);
    }
}

void LuaMonoComponent::OnDestroy() {
    // Must come before the reset, or the script would never hear of the destruction.
    Send("OnDestroy");
    callback = luahost::LuaFunction();
}

}  // namespace luagame
