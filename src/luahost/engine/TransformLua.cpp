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

// Binds the component base class and the transform class, mostly straight to the engine's member
// functions. Small free functions stand in where the script side needs something else: a default
// for an omitted argument, a fixed flag or an error in place of a null pointer. Errors leave as
// ScriptError.
void SetEnabled(Component& c, bool enabled) {
    c.SetEnabled(enabled);
}

// Assigning `parent` keeps the world position, as SetParent(t) does.
void AssignParent(Transform& self, Transform* parent) {
    // An assignment has no room for the flag, so it is fixed to true; a script that wants the
    // local values kept calls SetParent(p, false).
    self.SetParent(parent, true);
}
void SetParent(Transform& self, Transform* parent, std::optional<bool> worldPositionStays) {
    // An omitted flag counts as true. For a root object at x = 3 moved under an unscaled,
    // unrotated parent at x = 10, true leaves it at world 3 (local -7), false leaves local 3
    // (world 13).
    self.SetParent(parent, worldPositionStays.value_or(true));
}

// Returns a reference, so the null that the member gives for a bad index has to become an error
// first. With two children, 0 and 1 work and 2 throws.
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

// Component comes first; Transform names it as its base and so shares gameObject, transform and
// enabled.
void BindComponentAndTransform(lua_State* L) {
    ClassBinder<Component>(L, "Component")
        .Property<&Component::gameObject>("gameObject")
        .Doc("The object this component is on.")
        .Property<&Component::transform>("transform")
        .Doc("The Transform of the object this component is on.")
        .Property<&Component::enabled, &SetEnabled>("enabled")
        .Doc("False stops the component's updates and drawing.");

    // Find gives nil when the path leads nowhere, while GetChild raises an error, so only Find's
    // result needs a nil check. Properties bound with one accessor, such as lossyScale and
    // childCount, have no setter.
    ClassBinder<Transform>(L, "Transform")
        .Doc("An object's place in the hierarchy: position, scale, rotation and parent.")
        .Base<Component>()
        .Property<&Transform::localPosition, &Transform::SetLocalPosition>("localPosition")
        .Doc("The position relative to the parent.")
        .Property<&Transform::position, &Transform::SetPosition>("position")
        .Doc("The position in the world.")
        .Property<&Transform::localScale, &Transform::SetLocalScale>("localScale")
        .Doc("The scale relative to the parent.")
        .Property<&Transform::localRotation, &Transform::SetLocalRotation>("localRotation")
        .Doc("The rotation about the z axis relative to the parent, in degrees.")
        .Property<&Transform::lossyScale>("lossyScale")
        .Doc("The scale in the world (the parents' scales multiplied in).")
        .Property<&Transform::parent, &AssignParent>("parent")
        .Doc("The parent transform, or nil at the root; setting it keeps the world position.")
        .Property<&Transform::childCount>("childCount")
        .Doc("How many children it has.")
        .Method<&SetParent>("SetParent")
        .Doc(
            "Moves the object under another parent (nil: the root); false keeps the local values "
            "instead of the world ones.")
        .Method<&Transform::Find>("Find")
        .Doc("The child at a relative path (\"A/B\"), or nil.")
        .Method<&GetChild>("GetChild")
        .Doc("The child at an index, from 0.")
        .Method<&Transform::TransformPoint>("TransformPoint")
        .Doc("A local point in world space.")
        .Method<&Transform::InverseTransformPoint>("InverseTransformPoint")
        .Doc("A world point in local space.");
}

}  // namespace luahost::detail
