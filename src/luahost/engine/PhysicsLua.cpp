// Collider2D, BoxCollider2D, CircleCollider2D: what a script asks of a collider it is
// handed (its tag, its object, whether it touches another); sizes and offsets are their
// reflected fields.

#include "engine/physics/Collider2D.h"
#include "luahost/binding/ClassBinder.h"
#include "luahost/engine/ComponentHandles.h"
#include "luahost/engine/EngineLua.h"

namespace luahost {

void BindPhysics(lua_State* L) {
    using engine::Collider2D;
    ClassBinder<Collider2D>(L, "Collider2D")
        .Base<engine::Component>()
        .Property<&Collider2D::tag>("tag")
        .Method<&Collider2D::CompareTag>("CompareTag")
        .Method<&Collider2D::IsTouching>("IsTouching");
    ClassBinder<engine::BoxCollider2D>(L, "BoxCollider2D").Base<Collider2D>();
    ClassBinder<engine::CircleCollider2D>(L, "CircleCollider2D").Base<Collider2D>();
}

}  // namespace luahost
