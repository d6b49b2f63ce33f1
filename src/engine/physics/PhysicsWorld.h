#pragma once
// The trigger world of one scene, backed by Box2D. Each registered collider is a Box2D
// body of the dynamic type (Box2D reports overlaps of two sensors only when one body is
// dynamic) with no gravity, no sleeping and one sensor fixture; it never moves by itself.
//
// A step:
//   1. moves every body to its collider's transform (position, rotation, scale, offset,
//      size), rebuilding the fixture when the shape changed;
//   2. steps Box2D;
//   3. compares the touching pairs with the last step's and dispatches the exits, then
//      the enters, to the TriggerListeners of both objects (see TriggerListener.h).
// Colliders on the same object never overlap each other, nor do colliders that are for
// queries only (Collider2D::queriesOnly) overlap anything.
//
// Listeners run after the Box2D step, while this world is still dispatching. Enabling,
// disabling or destroying colliders from a listener is allowed: bodies asked for or
// dropped while the Box2D world is busy are queued and carried out after its step.

#include <cstddef>
#include <cstdint>
#include <memory>
#include <vector>

#include "engine/core/Math.h"

namespace engine {

class Collider2D;
class Engine;
class Scene;

class PhysicsWorld {
public:
    // Not attached to a frame loop: call Step yourself. Registers itself as the scene's
    // physics world and adopts the colliders already enabled in it.
    explicit PhysicsWorld(Scene& scene);
    // Steps after each fixed update of `engine` by the fixed step. The engine must
    // outlive the world.
    explicit PhysicsWorld(Engine& engine);
    // Drops every body without sending exits (the scene or the world is going).
    ~PhysicsWorld();
    PhysicsWorld(const PhysicsWorld&) = delete;
    PhysicsWorld& operator=(const PhysicsWorld&) = delete;

    // One step of `seconds` as described above.
    void Step(float seconds);

    // Colliders taking part (enabled, on active objects).
    size_t ColliderCount() const;
    // Overlapping pairs as of the last step.
    size_t TouchingPairCount() const;
    bool IsTouching(const Collider2D& a, const Collider2D& b) const;

    // Every collider taking part whose shape holds the world point, as the transforms
    // stand now rather than as of the last step (a pointer asks between steps). In no
    // particular order; `out` is replaced.
    void OverlapPoint(Vector2 point, std::vector<Collider2D*>& out) const;

    // Called by colliders as they become active and stop being so.
    void Add(Collider2D& collider);
    void Remove(Collider2D& collider);

private:
    struct Impl;
    std::unique_ptr<Impl> impl_;
    Engine* engine_ = nullptr;
    uint64_t hook_ = 0;
};

}  // namespace engine
