/*
 * Ties colliders to the physics world of their scene: enabling a collider registers it there,
 * disabling it takes it out, and questions about touching are passed on. The world is looked up
 * through the scene on each call, so a scene without one leaves its colliders unregistered and
 * touching nothing. The type registration gives the fields the names they are loaded by.
 */
#include "engine/physics/Collider2D.h"

#include "engine/core/GameObject.h"
#include "engine/core/Scene.h"
#include "engine/physics/PhysicsWorld.h"
#include "engine/reflect/TypeRegistry.h"

namespace engine {

const std::string& Collider2D::tag() const {
    return gameObject().tag();
}

bool Collider2D::CompareTag(const std::string& tag) const {
    return gameObject().tag() == tag;
}

bool Collider2D::IsTouching(const Collider2D& other) const {
    const PhysicsWorld* world = scene().Service<PhysicsWorld>();
    return world && world->IsTouching(*this, other);
}

void Collider2D::OnEnable() {
    if (PhysicsWorld* world = scene().Service<PhysicsWorld>()) {
        world->Add(*this);
    }
}

void Collider2D::OnDisable() {
    // No slot means there is nothing to undo: the scene had no world when the collider was
    // enabled, or the world has been destroyed since and cleared the slot.
    if (slot_ == kNoSlot) {
        return;
    }
    if (PhysicsWorld* world = scene().Service<PhysicsWorld>()) {
        world->Remove(*this);
    }
}

void RegisterPhysicsTypes() {
    Reflect<BoxCollider2D>("BoxCollider2D")
        .Field<Vector2>("offset", &BoxCollider2D::offset)
        .Doc("The shape's centre relative to the object.")
        .Field<bool>("queriesOnly", &BoxCollider2D::queriesOnly)
        .Doc("Reports no contacts (only found by queries).")
        .Field("size", &BoxCollider2D::size)
        .Doc("The rectangle's width and height.");
    Reflect<CircleCollider2D>("CircleCollider2D")
        .Field<Vector2>("offset", &CircleCollider2D::offset)
        .Doc("The shape's centre relative to the object.")
        .Field<bool>("queriesOnly", &CircleCollider2D::queriesOnly)
        .Doc("Reports no contacts (only found by queries).")
        .Field("radius", &CircleCollider2D::radius)
        .Doc("The circle's radius.");
}

}  // namespace engine
