#pragma once
// Handle traits of the engine's physics, animation and render components, for any binding
// that takes or returns them (a role's collider argument, a skeleton field).

#include "engine/anim/SkeletonAnimation.h"
#include "engine/physics/Collider2D.h"
#include "engine/render/Camera.h"
#include "engine/render/SpriteRenderer.h"
#include "engine/render/TextMesh.h"
#include "luahost/engine/EngineHandles.h"

namespace luahost {

template <>
struct HandleTraits<engine::Collider2D> : EngineObjectHandle<engine::Collider2D> {};
template <>
struct HandleTraits<engine::BoxCollider2D> : EngineObjectHandle<engine::BoxCollider2D> {};
template <>
struct HandleTraits<engine::CircleCollider2D> : EngineObjectHandle<engine::CircleCollider2D> {};
template <>
struct HandleTraits<engine::SkeletonAnimation> : EngineObjectHandle<engine::SkeletonAnimation> {};
template <>
struct HandleTraits<engine::SpriteRenderer> : EngineObjectHandle<engine::SpriteRenderer> {};
template <>
struct HandleTraits<engine::TextMesh> : EngineObjectHandle<engine::TextMesh> {};
template <>
struct HandleTraits<engine::Camera> : EngineObjectHandle<engine::Camera> {};

}  // namespace luahost
