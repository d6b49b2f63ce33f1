// Component (the base of every bound component) and Transform.

#include <optional>
#include <string>

#include "luahost/binding/ClassBinder.h"
#include "luahost/engine/EngineHandles.h"
#include "luahost/engine/EngineLua_private.h"

namespace luahost::detail {
namespace {

using engine::Component;
using engine::Transform;
using engine::Vector3;

// Binds the Component base class and Transform. Most members go straight to engine methods; the
// free functions here adapt those whose engine signature does not suit a script, by filling in
// defaults or turning a null result into an error. Component is bound before Transform, which
// names it as its base.
void SetEnabled(Component& c, bool enabled) {
    c.SetEnabled(enabled);
}

// Assigning `parent` keeps the world position, as SetParent(t) does.
void AssignParent(Transform& self, Transform* parent) {
    self.SetParent(parent, true);
}
// Leaving out the last argument counts as true, so SetParent(t) and assigning `parent` behave
// alike. Only an explicit false reaches the engine as false.
void SetParent(Transform& self, Transform* parent, std::optional<bool> worldPositionStays) {
    self.SetParent(parent, worldPositionStays.value_or(true));
}

// Turns the engine's null for a bad index into a ScriptError, so a reference can be returned. With
// 3 children, GetChild(3) fails and the message gives the count.
Transform& GetChild(const Transform& self, int index) {
    Transform* child = self.GetChild(index);
    if (!child) {
        throw ScriptError("GetChild(" + std::to_string(index) + "): index out of range; '" +
                          self.DisplayName() + "' has " + std::to_string(self.childCount()) +
                          " children (the first is 0)");
    }
    return *child;
}

}  // namespace

void BindComponentAndTransform(lua_State* L) {
    ClassBinder<Component>(L, "Component")
        .Property<&Component::gameObject>("gameObject")
        .Property<&Component::transform>("transform")
        .Property<&Component::enabled, &SetEnabled>("enabled");

    ClassBinder<Transform>(L, "Transform")
        .Base<Component>()
        .Property<&Transform::localPosition, &Transform::SetLocalPosition>("localPosition")
        .Property<&Transform::position, &Transform::SetPosition>("position")
        .Property<&Transform::localScale, &Transform::SetLocalScale>("localScale")
        .Property<&Transform::localRotation, &Transform::SetLocalRotation>("localRotation")
        .Property<&Transform::lossyScale>("lossyScale")
        .Property<&Transform::parent, &AssignParent>("parent")
        .Property<&Transform::childCount>("childCount")
        .Method<&SetParent>("SetParent")
        .Method<&Transform::Find>("Find")
        .Method<&GetChild>("GetChild")
        .Method<&Transform::TransformPoint>("TransformPoint")
        .Method<&Transform::InverseTransformPoint>("InverseTransformPoint");
}

}  // namespace luahost::detail
