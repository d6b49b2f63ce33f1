#pragma once
// A skeleton on an object: built from the data named by `skeletonData` (through the
// scene's AnimationSystem) when the object first wakes, or on first use, and advanced by
// the system in the frame's Animation phase while the component is active and enabled.
//
// Collider windows: every object named by a window of the data (a path of child names
// below this object) is driven by this skeleton. Its colliders are enabled exactly while
// a current entry's animation time lies in one of its windows, and disabled when the
// component is disabled or its object deactivated. The skeleton's horizontal flip mirrors
// a driven object (its local x position and x scale take the flip's sign), so an attack
// area stays in front of the figure.
//
// What a renderer reads: skeleton()->CollectDrawList (skeleton space) with
// LocalToWorld() (this object's transform), or CollectWorldDrawList for both at once;
// sortingLayer and sortingOrder place the figure among the sprites.

#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "engine/anim/AnimationState.h"
#include "engine/anim/Skeleton.h"
#include "engine/core/Component.h"
#include "engine/core/Ref.h"
#include "engine/tween/ColorTarget.h"

namespace engine {

class GameObject;

class SkeletonAnimation final : public Component, public ColorTarget {
public:
    const char* TypeName() const override { return "SkeletonAnimation"; }
    bool WantsUpdate() const override { return false; }

    // Reflected fields (templates set them).
    std::string skeletonData;   // the data's name, as the AnimationSystem knows it
    std::string animationName;  // started on track 0 when built; empty starts nothing
    bool loop = false;          // whether that first animation loops
    std::string initialSkin;    // empty: the "default" skin
    bool initialFlipX = false;  // built facing the other way
    float timeScale = 1;        // multiplies the frame time for this skeleton
    int sortingLayer = 0;       // drawn by layer, then order (see SpriteRenderer)
    int sortingOrder = 0;

    // Builds the skeleton and its state unless already built; false when no data is named
    // yet, and false (logged once per name) when the scene has no AnimationSystem or the
    // data cannot be had.
    bool Initialize();
    bool valid() const { return skeleton_ != nullptr; }
    // Null until built (the accessors try to build first).
    Skeleton* skeleton();
    AnimationState* state();

    // Shorthands for state() and skeleton(); nothing happens on an unbuilt skeleton.
    TrackEntry* SetAnimation(int track, std::string_view name, bool loop);
    void ClearTracks();
    // False when unbuilt or the skin is unknown (logged).
    bool SetSkin(std::string_view name);
    // +1 as authored, -1 mirrored.
    void SetFlipX(bool flip);
    bool flipX() const;

    // This object's transform as an affine map (position, rotation, scale).
    Affine2D LocalToWorld() const;
    // The visible attachments posed in world space. Re-poses first when an animation,
    // skin or flip changed since the last pose.
    void CollectWorldDrawList(std::vector<PosedAttachment>& out);

    Color GetColor() const override;
    void SetColor(Color color) override;

    // Called by the AnimationSystem in the Animation phase.
    void Advance(float seconds, std::vector<TrackEntry>& completes);
    // Poses for the current entries and drives the collider windows. May run trigger
    // listeners (a window closing sends exits), which may destroy this component: the
    // caller must not touch it afterwards without resolving its id.
    void Pose();
    // An animation, skin or flip changed since the last Pose.
    bool PoseStale() const;

protected:
    void Awake() override;
    void OnEnable() override;
    void OnDisable() override;

private:
    friend class AnimationSystem;
    struct Driven {
        Ref<GameObject> object;
        float baseX = 0;       // local x as authored (unflipped)
        float baseScaleX = 1;  // local x scale as authored
    };

    void ResolveDriven();
    // Opens and closes the driven colliders for the current entries; false when that
    // destroyed this component.
    bool DriveWindows();
    // Enables or disables the colliders of `d`; false when that destroyed this component.
    bool DriveColliders(const Driven& d, bool open);
    void MirrorDriven(const Driven& d, float sign);

    std::unique_ptr<Skeleton> skeleton_;
    std::unique_ptr<AnimationState> state_;
    std::vector<Driven> driven_;  // by SkeletonData::colliderPaths
    std::vector<char> open_;      // per driven object, this pose
    bool failed_ = false;         // Initialize gave up on failed_name_: not retried for it
    std::string failed_name_;
    uint64_t posed_changes_ = ~0ull;
    float posed_scale_x_ = 1, posed_scale_y_ = 1;
    const Skin* posed_skin_ = nullptr;
    uint32_t slot_ = ~0u;  // the system's list entry while registered
};

void RegisterAnimationTypes();

}  // namespace engine
