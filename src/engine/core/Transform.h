#pragma once
// Position, rotation (degrees about z; this is a 2D engine) and scale of an object,
// local to its parent. The hierarchy itself lives on GameObject.

#include <string_view>

#include "engine/core/Component.h"
#include "engine/core/Math.h"

namespace engine {

class Transform : public Component {
public:
    const char* TypeName() const override { return "Transform"; }
    bool WantsUpdate() const override { return false; }

    Vector3 localPosition() const { return local_position_; }
    void SetLocalPosition(Vector3 p) { local_position_ = p; }
    Vector3 localScale() const { return local_scale_; }
    void SetLocalScale(Vector3 s) { local_scale_ = s; }
    // Rotation about z in degrees, local to the parent.
    float localRotation() const { return local_rotation_; }
    void SetLocalRotation(float degrees) { local_rotation_ = degrees; }

    // World space, through the parents' position, rotation and scale.
    Vector3 position() const;
    void SetPosition(Vector3 world);
    Vector3 lossyScale() const;
    float rotation() const;

    // Maps a point from this transform's local space to world space and back.
    Vector3 TransformPoint(Vector3 local) const;
    Vector3 InverseTransformPoint(Vector3 world) const;

    Transform* parent() const;
    // Keeps the world position when `keepWorld` is set, as the engine's SetParent does.
    void SetParent(Transform* parent, bool keepWorld = true);
    int childCount() const;
    Transform* GetChild(int index) const;
    // A relative path of child names, "A/B"; includes inactive children.
    Transform* Find(std::string_view path) const;

private:
    Vector3 local_position_{};
    Vector3 local_scale_ = Vector3::One();
    float local_rotation_ = 0;
};

}  // namespace engine
