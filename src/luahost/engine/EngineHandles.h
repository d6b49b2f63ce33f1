#pragma once
// Engine objects as Lua handle classes: a script holds the object's id, resolved through
// the engine's object table on every use, so a destroyed object is a clear Lua error
// ("Attempt to use destroyed GameObject 'Hero'"), never a dangling pointer.
//
// A component type bound elsewhere takes the same traits and binds Component as its base:
//   template <> struct luahost::HandleTraits<MyComponent>
//       : luahost::EngineObjectHandle<MyComponent> {};
//   ClassBinder<MyComponent>(L, "MyComponent").Base<engine::Component>() ...

#include <cstdint>
#include <string>

#include "engine/core/Component.h"
#include "engine/core/GameObject.h"
#include "engine/core/Object.h"
#include "engine/core/Transform.h"
#include "luahost/binding/ClassInfo.h"

namespace luahost {

// The name of the object that had `id`, for messages ("Hero"); empty when unknown.
std::string DescribeEngineObject(uint64_t id);

template <class T>
struct EngineObjectHandle {
    static T* Resolve(uint64_t id) { return dynamic_cast<T*>(engine::ObjectTable::Resolve(id)); }
    // An id the binding took from a T itself: ids are never reused, so whatever still
    // lives under it is that T, and no type check is needed.
    static T* ResolveOwn(uint64_t id) { return static_cast<T*>(engine::ObjectTable::Resolve(id)); }
    static uint64_t IdOf(const T& object) { return object.Id(); }
    static std::string Describe(uint64_t id) { return DescribeEngineObject(id); }
};

template <>
struct HandleTraits<engine::GameObject> : EngineObjectHandle<engine::GameObject> {};
template <>
struct HandleTraits<engine::Component> : EngineObjectHandle<engine::Component> {};
template <>
struct HandleTraits<engine::Transform> : EngineObjectHandle<engine::Transform> {};

}  // namespace luahost
