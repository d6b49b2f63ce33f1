// SpriteRenderer, TextMesh and Camera as classes of their own (their data are reflected
// fields), and the camera's viewport conversions.

#include "engine/render/Camera.h"
#include "engine/render/SpriteRenderer.h"
#include "engine/render/TextMesh.h"
#include "luahost/binding/ClassBinder.h"
#include "luahost/engine/ComponentHandles.h"
#include "luahost/engine/EngineLua.h"

namespace luahost {

void BindRender(lua_State* L) {
    ClassBinder<engine::SpriteRenderer>(L, "SpriteRenderer").Base<engine::Component>();
    ClassBinder<engine::TextMesh>(L, "TextMesh").Base<engine::Component>();
    ClassBinder<engine::Camera>(L, "Camera")
        .Base<engine::Component>()
        .Method<&engine::Camera::ViewportToWorldPoint>("ViewportToWorldPoint")
        .Method<&engine::Camera::WorldToViewportPoint>("WorldToViewportPoint");
}

}  // namespace luahost
