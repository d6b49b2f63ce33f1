/*
 * Converts points, rotations and scales between an object's own space and the world by walking the
 * parent chain on each call. No world value is cached, so a change to a parent shows in the next
 * query, at a cost that grows with depth. Going outward, each level applies scale, then rotation,
 * then translation; going inward undoes them in reverse, starting at the root. SetParent relinks
 * the object through GameObject and then rewrites the local values from world values taken
 * beforehand.
 */
#include "engine/core/Transform.h"

#include <cmath>
#include <numbers>

#include "engine/core/GameObject.h"
#include "engine/core/Scene.h"
#include "engine/log/Log.h"

namespace engine {
namespace {

// Turns x towards y for positive degrees: 90 takes (1, 0) to about (0, 1). z passes through.
Vector3 Rotate(Vector3 p, float degrees) {
    if (degrees == 0) {
        return p;
    }
    float r = degrees * std::numbers::pi_v<float> / 180.0f;
    float c = std::cos(r), s = std::sin(r);
    return {p.x * c - p.y * s, p.x * s + p.y * c, p.z};
}

// An axis scaled to zero has no inverse; giving 0 keeps infinities and NaN out of the stored
// values.
float SafeDivide(float a, float b) {
    return b == 0 ? 0 : a / b;
}

}  // namespace

// With scale 2, rotation 90 and position (5, 0), the local point (1, 0) becomes (2, 0), then (0,
// 2), then (5, 2), which the parent maps further.
Vector3 Transform::TransformPoint(Vector3 local) const {
    Vector3 scaled{local.x * local_scale_.x, local.y * local_scale_.y, local.z * local_scale_.z};
    Vector3 p = local_position_ + Rotate(scaled, local_rotation_);
    Transform* up = parent();
    return up ? up->TransformPoint(p) : p;
}

// The parent's inverse runs first because local_position_ is expressed in the parent's space. An
// axis with zero scale comes back as 0, so the round trip loses it.
Vector3 Transform::InverseTransformPoint(Vector3 world) const {
    Transform* up = parent();
    Vector3 p = up ? up->InverseTransformPoint(world) : world;
    Vector3 d = Rotate(p - local_position_, -local_rotation_);
    return {SafeDivide(d.x, local_scale_.x), SafeDivide(d.y, local_scale_.y),
            SafeDivide(d.z, local_scale_.z)};
}

// The object's own rotation and scale play no part: its position is a point in the parent's space.
Vector3 Transform::position() const {
    Transform* up = parent();
    return up ? up->TransformPoint(local_position_) : local_position_;
}

void Transform::SetPosition(Vector3 world) {
    Transform* up = parent();
    local_position_ = up ? up->InverseTransformPoint(world) : world;
}

// Multiplies axis by axis and ignores rotation, so it is only approximate below a rotated parent
// with uneven scale.
Vector3 Transform::lossyScale() const {
    Transform* up = parent();
    if (!up) {
        return local_scale_;
    }
    Vector3 s = up->lossyScale();
    return {s.x * local_scale_.x, s.y * local_scale_.y, s.z * local_scale_.z};
}

float Transform::rotation() const {
    Transform* up = parent();
    return up ? up->rotation() + local_rotation_ : local_rotation_;
}

Transform* Transform::parent() const {
    GameObject* p = gameObject().parent();
    return p ? &p->transform() : nullptr;
}

void Transform::SetParent(Transform* parent, bool keepWorld) {
    GameObject& self = gameObject();
    // Meeting this object on the way up would close a loop, and the recursive walks over parents
    // would never end. A null parent skips the check and makes the object a root.
    for (Transform* t = parent; t; t = t->parent()) {
        if (t == this) {
            Log::Error("SetParent: '" + self.name() +
                       "' cannot become a child of itself or of its own child");
            return;
        }
    }
    // These go through the current parent, so they must be read before it changes.
    Vector3 world = position();
    float world_rotation = rotation();
    Vector3 world_scale = lossyScale();
    self.SetParentInternal(parent ? &parent->gameObject() : nullptr);
    // Solves for local values under the new parent: a world rotation of 90 below a parent at 30
    // gives 60, and a world scale of 2 below 4 gives 0.5. Without keepWorld the local values stay
    // and the object moves.
    if (keepWorld) {
        SetPosition(world);
        Transform* up = this->parent();
        float parent_rotation = up ? up->rotation() : 0;
        Vector3 parent_scale = up ? up->lossyScale() : Vector3::One();
        local_rotation_ = world_rotation - parent_rotation;
        local_scale_ = {SafeDivide(world_scale.x, parent_scale.x),
                        SafeDivide(world_scale.y, parent_scale.y),
                        SafeDivide(world_scale.z, parent_scale.z)};
    }
}

int Transform::childCount() const {
    return static_cast<int>(gameObject().children().size());
}

Transform* Transform::GetChild(int index) const {
    const auto& children = gameObject().children();
    if (index < 0 || index >= static_cast<int>(children.size())) {
        return nullptr;
    }
    return &children[index]->transform();
}

// Takes one name per pass and skips empty parts, so "A//B" equals "A/B" and an empty path gives
// this transform. The first child with a matching name wins without backtracking: a second "A" is
// not tried when the first lacks "B".
Transform* Transform::Find(std::string_view path) const {
    const GameObject* current = &gameObject();
    while (!path.empty()) {
        size_t slash = path.find('/');
        std::string_view part = path.substr(0, slash);
        path = slash == std::string_view::npos ? std::string_view{} : path.substr(slash + 1);
        if (part.empty()) {
            continue;
        }
        const GameObject* next = nullptr;
        for (GameObject* child : current->children()) {
            if (child->name() == part) {
                next = child;
                break;
            }
        }
        if (!next) {
            return nullptr;
        }
        current = next;
    }
    return &current->transform();
}

}  // namespace engine
