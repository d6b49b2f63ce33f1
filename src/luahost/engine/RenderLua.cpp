// SpriteRenderer, TextMesh and Camera as classes of their own (their data are reflected
// fields), and the camera's viewport conversions.

#include "engine/render/Camera.h"
#include "engine/render/SpriteRenderer.h"
#include "engine/render/TextMesh.h"
#include "luahost/binding/ClassBinder.h"
#include "luahost/engine/ComponentHandles.h"
#include "luahost/engine/EngineLua.h"

namespace luahost {

// Registers the three render components as script classes on the given Lua state, each with
// Component as its base. The sprite and text classes add only documentation here, while the camera
// also gets two point conversions bound straight to its member functions.
void BindRender(lua_State* L) {
    ClassBinder<engine::SpriteRenderer>(L, "SpriteRenderer")
        .Doc("Draws a sprite at its object's place in the world.")
        .Base<engine::Component>();
    ClassBinder<engine::TextMesh>(L, "TextMesh")
        .Doc("Draws a text in the world (floating numbers, labels).")
        .Base<engine::Component>();
    // The aspect is an argument of both conversions, so a script for a 1920 by 1080 screen passes
    // about 1.78.
    ClassBinder<engine::Camera>(L, "Camera")
        .Doc("The view of the world the screen shows.")
        .Base<engine::Component>()
        .Method<&engine::Camera::ViewportToWorldPoint>("ViewportToWorldPoint")
        .Doc(
            "The world point at a viewport position (0 to 1 from the lower left) for a screen of "
            "aspect width / height.")
        .Method<&engine::Camera::WorldToViewportPoint>("WorldToViewportPoint")
        .Doc(
            "Where a world point lies in the viewport, (0, 0) lower left to (1, 1), for aspect "
            "width / height.");
}

}  // namespace luahost
