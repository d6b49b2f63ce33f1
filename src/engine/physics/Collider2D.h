#pragma once
// 2D trigger colliders: a box or a circle on an object, placed by its transform. They
// only report overlaps (enter and exit, through TriggerListener); nothing pushes back.
// The collider's tag is its object's tag.
//
// A collider takes part while it is enabled and its object active in the hierarchy, and
// only when its scene has a PhysicsWorld. Disabling or destroying it, or deactivating its
// object, ends its overlaps at once: the exits are sent before the call returns.

#include <string>

#include "engine/core/Component.h"
#include "engine/core/Math.h"

namespace engine {

class PhysicsWorld;

class Collider2D : public Component {
public:
    bool WantsUpdate() const override { return false; }

    // The object's tag: what listeners compare ("Player", "Monster").
    const std::string& tag() const;
    bool CompareTag(const std::string& tag) const;
    // Overlapping `other` as of the last physics step (and not ended since).
    bool IsTouching(const Collider2D& other) const;

    // Centre of the shape in the object's local space (scaled and rotated with it).
    Vector2 offset{};
    // Found by point queries (a pointer over the object) but never in an overlap: an area
    // to click is not an area to hit.
    bool queriesOnly = false;

protected:
    void OnEnable() override;
    void OnDisable() override;

private:
    friend class PhysicsWorld;
    static constexpr uint32_t kNoSlot = ~0u;
    uint32_t slot_ = kNoSlot;  // the world's entry while registered
};

// A rectangle of `size` (local units, times the object's scale) centred on `offset`,
// turned with the object.
class BoxCollider2D : public Collider2D {
public:
    const char* TypeName() const override { return "BoxCollider2D"; }

    Vector2 size{1, 1};  // a side of 0 or less makes the collider touch nothing
};

// A circle of `radius` (local units, times the larger of the object's x and y scale)
// centred on `offset`.
class CircleCollider2D : public Collider2D {
public:
    const char* TypeName() const override { return "CircleCollider2D"; }

    float radius = 0.5f;  // 0 or less makes the collider touch nothing
};

// Registers the collider types with the type registry (scene and template loading).
void RegisterPhysicsTypes();

}  // namespace engine
