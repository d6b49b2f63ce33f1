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
        .Doc("A 2D trigger shape on an object; overlaps are reported to its object's scripts.")
        .Base<engine::Component>()
        .Property<&Collider2D::tag>("tag")
        .Doc("The tag of the collider's object.")
        .Method<&Collider2D::CompareTag>("CompareTag")
        .Doc("True when the collider's object has that tag.")
        .Method<&Collider2D::IsTouching>("IsTouching")
        .Doc("True while this collider overlaps the other.");
    ClassBinder<engine::BoxCollider2D>(L, "BoxCollider2D")
        .Doc("A rectangular 2D collider.")
        .Base<Collider2D>();
    ClassBinder<engine::CircleCollider2D>(L, "CircleCollider2D")
        .Doc("A round 2D collider.")
        .Base<Collider2D>();
}

}  // namespace luahost
