/*
 * Mirrors colliders as Box2D sensor bodies and turns Box2D's contact list into enter and exit
 * calls. Colliders sit in slots and touching pairs in records listed by both of their slots; both
 * kinds of index are reused, so a slot kept for later is checked against the collider's id. A step
 * first syncs and steps Box2D, then records events, and calls listeners last. Listeners may come
 * back into Add and Remove, so the dispatch looks each pair up again and drops events whose pair
 * has gone.
 */
#include "engine/physics/PhysicsWorld.h"

#include <box2d/box2d.h>

#include <algorithm>
#include <cmath>
#include <vector>

#include "engine/core/GameObject.h"
#include "engine/core/Scene.h"
#include "engine/log/Log.h"
#include "engine/loop/Engine.h"
#include "engine/physics/Collider2D.h"
#include "engine/physics/TriggerListener.h"

namespace engine {
namespace {

constexpr float kPi = 3.14159265358979f;
// Box2D keeps its numbers sane only within this range; outside it a collider touches
// nothing rather than corrupting the broad phase.
constexpr float kMaxExtent = 1e6f;
// Applied to a box's whole side before it is halved: a side of 0.0001 becomes 0.001, a half extent
// of 0.0005.
constexpr float kMinExtent = 1e-3f;
constexpr size_t kPairsPerEntry = 8;
constexpr uint32_t kInitialSlots = 128;

// Holds world sizes, scale included. Sync compares it with the key of the present fixture and
// rebuilds only when they differ, so it must carry everything that the fixture's shape depends on.
struct ShapeKey {
    enum Kind { None, Box, Circle } kind = None;
    float a = 0, b = 0;  // box half extents, or the circle's radius in a
    friend bool operator==(const ShapeKey&, const ShapeKey&) = default;
};

bool Finite(float v) {
    return std::isfinite(v) && std::fabs(v) < kMaxExtent;
}

// An extent in world units (a mirroring scale counts by its size), or 0 when it makes no
// usable shape.
float Extent(float v) {
    v = std::fabs(v);
    // Zero, NaN, infinity and anything from 1e6 up end here; callers read the 0 as "no shape".
    if (!(v > 0) || !Finite(v)) {
        return 0;
    }
    return std::max(v, kMinExtent);
}

ShapeKey ShapeOf(const Collider2D& collider, Vector3 scale) {
    ShapeKey key;
    if (const auto* box = dynamic_cast<const BoxCollider2D*>(&collider)) {
        // The sign has to be tested before scaling, because Extent drops it. A size of 2 with
        // scale -3 gives a side of 6 and a half extent of 3, while a size of -2 gives no shape.
        // Written as a negated test so that NaN fails too.
        if (!(box->size.x > 0 && box->size.y > 0)) {
            return key;
        }
        float hx = Extent(box->size.x * scale.x) / 2;
        float hy = Extent(box->size.y * scale.y) / 2;
        if (hx > 0 && hy > 0) {
            key = {ShapeKey::Box, hx, hy};
        }
    } else if (const auto* circle = dynamic_cast<const CircleCollider2D*>(&collider)) {
        if (!(circle->radius > 0)) {
            return key;
        }
        // A circle stays a circle under uneven scale: radius 0.5 with scale (2, -3) gives 0.5 * 3
        // = 1.5.
        float r = Extent(circle->radius * std::max(std::fabs(scale.x), std::fabs(scale.y)));
        if (r > 0) {
            key = {ShapeKey::Circle, r, 0};
        }
    }
    return key;
}

}  // namespace

struct PhysicsWorld::Impl : b2ContactFilter {
    // A slot keeps its index for as long as its collider is registered, since the collider, the
    // fixture's user data and the pair records all refer to it by index. The object pointer is
    // stored so the contact filter can compare owners directly.
    struct Entry {
        Collider2D* collider = nullptr;  // null: a free slot
        ObjectId id = kNoObject;
        const GameObject* object = nullptr;
        b2Body* body = nullptr;
        b2Fixture* fixture = nullptr;
        ShapeKey shape;
        b2Vec2 position{0, 0};
        float angle = 0;
        std::vector<uint32_t> pairs;  // indices into Impl::pairs
    };
    // Ending covers the time between a step noticing that a pair parted and its exit being
    // dispatched. Such a pair can still be found by the dispatch or by Remove, but no longer
    // counts as touching.
    enum class PairState { Free, Touching, Ending };
    struct Pair {
        uint32_t a = 0, b = 0;
        ObjectId aId = kNoObject, bId = kNoObject;
        uint64_t seen = 0;  // the last step that found the two touching
        PairState state = PairState::Free;
        bool delivered = false;  // the enter has been sent
    };
    struct Event {
        bool enter;
        uint32_t a, b;
        ObjectId aId, bId;
    };

    explicit Impl(Scene& s) : scene(s), world(b2Vec2(0, 0)) {
        world.SetAllowSleeping(false);
        // Box2D keeps this pointer, so the Impl must stay at one address; the world holds it
        // through a unique_ptr.
        world.SetContactFilter(this);
        // Free slots with room for their touches made up front: a collider switched on
        // in a busy fight then finds one without allocating.
        entries.resize(kInitialSlots);
        free_slots.reserve(kInitialSlots);
        // Counts down so that the back of the list, which Add takes first, is slot 0.
        for (uint32_t slot = kInitialSlots; slot > 0; --slot) {
            entries[slot - 1].pairs.reserve(kPairsPerEntry);
            free_slots.push_back(slot - 1);
        }
    }

    // Replaces Box2D's own filtering by category and mask. The queriesOnly flag is not tested here
    // because Box2D does not ask the filter again at every step, and the flag may change while two
    // shapes overlap.
    bool ShouldCollide(b2Fixture* fa, b2Fixture* fb) override {
        return entries[SlotOf(fa)].object != entries[SlotOf(fb)].object;
    }

    static uint32_t SlotOf(b2Fixture* f) {
        // Undoes the 1 added in Rebuild, which keeps slot 0 distinct from user data that was never
        // set.
        return static_cast<uint32_t>(f->GetUserData().pointer - 1);
    }

    // The entry in `slot` if it still holds the collider with this id.
    Collider2D* Live(uint32_t slot, ObjectId id) const {
        return slot < entries.size() && entries[slot].id == id ? entries[slot].collider : nullptr;
    }

    // Searching the list of one side is enough, as a pair is listed by both. Either order matches,
    // so callers need not know which collider was recorded as a. Pairs in the Ending state are
    // found too, so callers check the state themselves.
    uint32_t FindPair(uint32_t a, ObjectId aId, uint32_t b, ObjectId bId) const {
        if (!Live(a, aId)) {
            return kNone;
        }
        for (uint32_t p : entries[a].pairs) {
            const Pair& pair = pairs[p];
            if ((pair.a == a && pair.aId == aId && pair.b == b && pair.bId == bId) ||
                (pair.b == a && pair.bId == aId && pair.a == b && pair.aId == bId)) {
                return p;
            }
        }
        return kNone;
    }

    uint32_t NewPair(uint32_t a, uint32_t b) {
        uint32_t p;
        if (!free_pairs.empty()) {
            p = free_pairs.back();
            free_pairs.pop_back();
        } else {
            p = static_cast<uint32_t>(pairs.size());
            pairs.emplace_back();
        }
        // Stamped with the current step, so the search for ended pairs in the same step leaves it
        // alone. Growing the vector may move the records: hold no Pair reference across this call.
        pairs[p] = Pair{a, b, entries[a].id, entries[b].id, step, PairState::Touching, false};
        entries[a].pairs.push_back(p);
        entries[b].pairs.push_back(p);
        ++live_pairs;
        return p;
    }

    // Takes the pair off both slots' lists before its index can be reused. Call it once per live
    // pair and while both slots still hold their colliders; a second call would put the index on
    // the free list twice.
    void FreePair(uint32_t p) {
        Pair& pair = pairs[p];
        for (uint32_t side : {pair.a, pair.b}) {
            auto& list = entries[side].pairs;
            list.erase(std::remove(list.begin(), list.end(), p), list.end());
        }
        pair.state = PairState::Free;
        free_pairs.push_back(p);
        --live_pairs;
    }

    // The entry must be an element of the entries vector, because the slot number is worked out
    // from its address. Pair records are left alone: a collider that is resized while it still
    // overlaps another gets no exit and no new enter.
    void Rebuild(Entry& e, const ShapeKey& shape) {
        if (e.fixture) {
            e.body->DestroyFixture(e.fixture);
            e.fixture = nullptr;
        }
        e.shape = shape;
        // The body stays without a fixture, so it makes no contacts and the next step ends its
        // overlaps.
        if (shape.kind == ShapeKey::None) {
            return;
        }
        b2PolygonShape box;
        b2CircleShape circle;
        b2FixtureDef def;
        def.isSensor = true;
        def.density = 1;
        def.userData.pointer = static_cast<uintptr_t>(&e - entries.data()) + 1;
        if (shape.kind == ShapeKey::Box) {
            box.SetAsBox(shape.a, shape.b);
            def.shape = &box;
        } else {
            circle.m_radius = shape.a;
            def.shape = &circle;
        }
        e.fixture = e.body->CreateFixture(&def);
    }

    void Sync(Entry& e) {
        const Transform& t = e.collider->transform();
        ShapeKey shape = ShapeOf(*e.collider, t.lossyScale());
        Vector3 centre = t.TransformPoint({e.collider->offset.x, e.collider->offset.y, 0});
        // Box2D takes radians: a rotation of 90 degrees becomes about 1.5708.
        float angle = t.rotation() * kPi / 180;
        if (!Finite(centre.x) || !Finite(centre.y) || !std::isfinite(angle)) {
            shape = {};  // a broken transform: out of play until it is sane again
        } else if (centre.x != e.position.x || centre.y != e.position.y || angle != e.angle) {
            e.position = {centre.x, centre.y};
            e.angle = angle;
            e.body->SetTransform(e.position, angle);
        }
        if (!(shape == e.shape)) {
            Rebuild(e, shape);
        }
    }

    // Calls every active, enabled listener of `objectCollider`'s object with `other`.
    // Everything is held by id and looked up again before each call, since a listener
    // may destroy anything, these two colliders included.
    void Notify(ObjectId objectCollider, ObjectId other, bool enter) {
        auto* self = dynamic_cast<Collider2D*>(ObjectTable::Resolve(objectCollider));
        if (!self || self->gameObject().IsDestroying()) {
            return;
        }
        // Each call uses the part of the stack above its own base and cuts it back at the end. A
        // listener that disables a collider causes nested calls, which push and pop above this
        // part. Indices are used because a push may move the storage.
        size_t base = scratch.size();
        for (const auto& c : self->gameObject().components()) {
            if (dynamic_cast<TriggerListener*>(c.get())) {
                scratch.push_back(c->Id());
            }
        }
        // The list was gathered before the first call, so a listener component added by a callback
        // does not hear this event.
        for (size_t i = base; i < scratch.size(); ++i) {
            auto* component = dynamic_cast<Component*>(ObjectTable::Resolve(scratch[i]));
            auto* target = dynamic_cast<Collider2D*>(ObjectTable::Resolve(other));
            if (!target) {
                // With the other collider gone there is nothing left to pass on; leaving the loop
                // still reaches the cut below.
                break;
            }
            if (!component || !component->IsActiveAndEnabled() ||
                component->gameObject().IsDestroying()) {
                continue;
            }
            auto* listener = dynamic_cast<TriggerListener*>(component);
            if (enter) {
                listener->OnTriggerEnter2D(*target);
            } else {
                listener->OnTriggerExit2D(*target);
            }
        }
        scratch.resize(base);
    }

    void Deliver(ObjectId a, ObjectId b, bool enter) {
        Notify(a, b, enter);
        Notify(b, a, enter);
    }

    static constexpr uint32_t kNone = ~0u;

    Scene& scene;
    b2World world;
    std::vector<Entry> entries;
    std::vector<uint32_t> free_slots;
    size_t live_entries = 0;
    std::vector<Pair> pairs;
    std::vector<uint32_t> free_pairs;
    size_t live_pairs = 0;
    std::vector<Event> events;
    std::vector<ObjectId> scratch;  // listener ids, a stack for nested notifications
    std::vector<ObjectId> exits;    // the other sides of a removed collider, a stack too
    uint64_t step = 0;
    bool stepping = false;
};

PhysicsWorld::PhysicsWorld(Scene& scene) : impl_(std::make_unique<Impl>(scene)) {
    // Must come before Provide, or the lookup would find this new world.
    if (scene.Service<PhysicsWorld>()) {
        Log::Error("The scene already has a physics world; the new one replaces it.");
    }
    scene.Provide(this);
    // A walk with its own stack rather than recursion. An inactive object is dropped along with
    // its whole subtree.
    std::vector<GameObject*> stack(scene.roots().begin(), scene.roots().end());
    while (!stack.empty()) {
        GameObject* o = stack.back();
        stack.pop_back();
        if (!o->activeInHierarchy()) {
            continue;
        }
        for (Collider2D* c : o->GetComponents<Collider2D>()) {
            if (c->IsActiveAndEnabled()) {
                Add(*c);
            }
        }
        stack.insert(stack.end(), o->children().begin(), o->children().end());
    }
}

PhysicsWorld::PhysicsWorld(Engine& engine) : PhysicsWorld(engine.scene()) {
    engine_ = &engine;
    hook_ = engine.AddHook(FramePhase::FixedStep, [this] { Step(engine_->time().fixedDeltaTime); });
}

// Removes the hook first, since it calls into this object. Clearing the slots lets colliders that
// outlive the world be disabled later without looking for an entry.
PhysicsWorld::~PhysicsWorld() {
    if (engine_) {
        engine_->RemoveHook(hook_);
    }
    for (Impl::Entry& e : impl_->entries) {
        if (e.collider) {
            e.collider->slot_ = Collider2D::kNoSlot;
        }
    }
    // A newer world may have taken this one's place in the scene, and its registration must stay.
    if (impl_->scene.Service<PhysicsWorld>() == this) {
        impl_->scene.Provide<PhysicsWorld>(nullptr);
    }
}

size_t PhysicsWorld::ColliderCount() const {
    return impl_->live_entries;
}

size_t PhysicsWorld::TouchingPairCount() const {
    size_t ending = 0;
    for (const Impl::Pair& p : impl_->pairs) {
        // Ending pairs are still live records until their exit is dispatched: with 5 live and 1
        // ending the answer is 4.
        ending += p.state == Impl::PairState::Ending;
    }
    return impl_->live_pairs - ending;
}

bool PhysicsWorld::IsTouching(const Collider2D& a, const Collider2D& b) const {
    if (a.slot_ == Collider2D::kNoSlot || b.slot_ == Collider2D::kNoSlot) {
        return false;
    }
    uint32_t p = impl_->FindPair(a.slot_, a.Id(), b.slot_, b.Id());
    return p != Impl::kNone && impl_->pairs[p].state == Impl::PairState::Touching;
}

void PhysicsWorld::OverlapPoint(Vector2 point, std::vector<Collider2D*>& out) const {
    out.clear();
    if (!std::isfinite(point.x) || !std::isfinite(point.y)) {
        return;
    }
    for (const Impl::Entry& e : impl_->entries) {
        if (!e.collider) {
            continue;
        }
        // The shape a step would give it now.
        const Transform& t = e.collider->transform();
        // Works the shape out with the same rules as Sync but changes neither entry nor body.
        // Colliders for queries only are included.
        const ShapeKey shape = ShapeOf(*e.collider, t.lossyScale());
        const Vector3 centre = t.TransformPoint({e.collider->offset.x, e.collider->offset.y, 0});
        const float angle = t.rotation() * kPi / 180;
        if (shape.kind == ShapeKey::None || !Finite(centre.x) || !Finite(centre.y) ||
            !std::isfinite(angle)) {
            continue;
        }
        const float dx = point.x - centre.x, dy = point.y - centre.y;
        bool inside;
        if (shape.kind == ShapeKey::Box) {
            // Into the box's own axes.
            const float c = std::cos(angle), s = std::sin(angle);
            // The offset is turned back by the box's angle. At 90 degrees (c = 0, s = 1) with half
            // extents 2 and 1, a point 1.5 above the centre gives 1.5 <= 2 and 0 <= 1, so it is
            // inside. A point exactly on the edge counts as inside.
            inside = std::fabs(c * dx + s * dy) <= shape.a && std::fabs(c * dy - s * dx) <= shape.b;
        } else {
            inside = dx * dx + dy * dy <= shape.a * shape.a;
        }
        if (inside) {
            out.push_back(e.collider);
        }
    }
}

void PhysicsWorld::Add(Collider2D& collider) {
    Impl& m = *impl_;
    if (collider.slot_ != Collider2D::kNoSlot) {
        return;
    }
    uint32_t slot;
    if (!m.free_slots.empty()) {
        slot = m.free_slots.back();
        m.free_slots.pop_back();
    } else {
        slot = static_cast<uint32_t>(m.entries.size());
        m.entries.emplace_back();
        // Room for a few touches, so a first touch in a later frame allocates nothing.
        m.entries.back().pairs.reserve(kPairsPerEntry);
    }
    Impl::Entry& e = m.entries[slot];
    e.collider = &collider;
    e.id = collider.Id();
    e.object = &collider.gameObject();
    b2BodyDef def;
    def.type = b2_dynamicBody;
    def.gravityScale = 0;
    def.allowSleep = false;
    def.fixedRotation = true;
    // Box2D refuses new bodies during its own step. Listeners are called after that step has
    // returned, so they may arrive here.
    e.body = m.world.CreateBody(&def);
    // These match a body just created, at the origin, unturned and without a fixture, so Sync
    // below does just the work that is needed.
    e.shape = {};
    e.position = {0, 0};
    e.angle = 0;
    collider.slot_ = slot;
    ++m.live_entries;
    // Placed now, so the next step already sees it where it stands.
    m.Sync(e);
}

void PhysicsWorld::Remove(Collider2D& collider) {
    Impl& m = *impl_;
    uint32_t slot = collider.slot_;
    // The slot must hold this very collider, which guards the entry of another one.
    if (slot == Collider2D::kNoSlot || slot >= m.entries.size() ||
        m.entries[slot].collider != &collider) {
        return;
    }
    // Unlink first, then tell: the listeners may change the world in any way. The exits
    // go on a kept stack (a listener may remove another collider meanwhile).
    const size_t base = m.exits.size();
    while (!m.entries[slot].pairs.empty()) {
        uint32_t p = m.entries[slot].pairs.back();
        const Impl::Pair& pair = m.pairs[p];
        // Pairs whose enter was not sent go silently. One in the Ending state gets its exit from
        // here, and its queued event then finds no pair, so the exit is sent once.
        if (pair.delivered) {
            m.exits.push_back(pair.a == slot ? pair.bId : pair.aId);
        }
        // Also takes the pair off this slot's list, which is what ends the loop.
        m.FreePair(p);
    }
    Impl::Entry& e = m.entries[slot];
    m.world.DestroyBody(e.body);
    std::vector<uint32_t> pairs = std::move(e.pairs);  // the slot keeps its room
    // Clearing the id makes queued events that name this slot fail their lookup, even once another
    // collider has moved in.
    e = Impl::Entry{};
    e.pairs = std::move(pairs);
    m.free_slots.push_back(slot);
    --m.live_entries;
    collider.slot_ = Collider2D::kNoSlot;
    // Read before any listener runs: a listener may destroy the collider, so the reference is not
    // used after the first delivery.
    ObjectId self = collider.Id();
    for (size_t i = base; i < m.exits.size(); ++i) {
        m.Deliver(self, m.exits[i], false);
    }
    m.exits.resize(base);
}

void PhysicsWorld::Step(float seconds) {
    Impl& m = *impl_;
    if (m.stepping) {
        Log::Error("PhysicsWorld::Step called from a trigger callback; ignored.");
        return;
    }
    m.stepping = true;
    for (Impl::Entry& e : m.entries) {
        if (e.collider) {
            m.Sync(e);
        }
    }
    // One iteration each is enough: sensors give the solver no contacts to work out.
    m.world.Step(seconds, 1, 1);
    ++m.step;

    m.events.clear();
    for (b2Contact* c = m.world.GetContactList(); c; c = c->GetNext()) {
        // The contact list also holds pairs whose bounding boxes overlap while the shapes
        // themselves do not.
        if (!c->IsTouching()) {
            continue;
        }
        uint32_t a = Impl::SlotOf(c->GetFixtureA());
        uint32_t b = Impl::SlotOf(c->GetFixtureB());
        // Read each step, so a collider switched to queries only ends its overlaps.
        if (m.entries[a].collider->queriesOnly || m.entries[b].collider->queriesOnly) {
            continue;
        }
        uint32_t p = m.FindPair(a, m.entries[a].id, b, m.entries[b].id);
        if (p != Impl::kNone) {
            m.pairs[p].seen = m.step;
        } else {
            m.NewPair(a, b);
            m.events.push_back({true, a, b, m.entries[a].id, m.entries[b].id});
        }
    }
    // Exits are told before enters, so a listener sees an overlap end before a new one.
    size_t enters = m.events.size();
    for (uint32_t p = 0; p < m.pairs.size(); ++p) {
        Impl::Pair& pair = m.pairs[p];
        // A pair last seen in step 7 has parted when step 8 did not stamp it. New pairs carry the
        // current step and pass.
        if (pair.state != Impl::PairState::Touching || pair.seen == m.step) {
            continue;
        }
        if (pair.delivered) {
            pair.state = Impl::PairState::Ending;
            m.events.push_back({false, pair.a, pair.b, pair.aId, pair.bId});
        } else {
            m.FreePair(p);
        }
    }
    // Enters were recorded first: with enters E1, E2 and exit X1, the list E1 E2 X1 becomes X1 E1
    // E2, each group keeping its order.
    std::rotate(m.events.begin(), m.events.begin() + static_cast<std::ptrdiff_t>(enters),
                m.events.end());

    // By index and by id: listeners may add, remove and destroy colliders meanwhile.
    for (size_t i = 0; i < m.events.size(); ++i) {
        Impl::Event ev = m.events[i];
        uint32_t p = m.FindPair(ev.a, ev.aId, ev.b, ev.bId);
        if (p == Impl::kNone) {
            continue;  // ended by a removal in the meantime, which told its own exit
        }
        Impl::Pair& pair = m.pairs[p];
        if (ev.enter) {
            if (pair.state != Impl::PairState::Touching || pair.delivered) {
                continue;
            }
            // Set before the calls, so that Remove sends the exit if a listener disables one of
            // the two.
            pair.delivered = true;
        } else {
            if (pair.state != Impl::PairState::Ending) {
                continue;
            }
            // Freed before the calls, so a listener that removes one of the colliders cannot cause
            // a second exit.
            m.FreePair(p);
        }
        m.Deliver(ev.aId, ev.bId, ev.enter);
    }
    m.events.clear();
    m.stepping = false;
}

}  // namespace engine
