#pragma once
// One posed figure made from shared skeleton data: the bones' current local values and
// world transforms, the slots' attachments and colours, the skin and the flip.
//
// Everything here is in skeleton space: the space of the skeleton's object, before the
// object's own transform. The flip (scaleX or scaleY of -1) mirrors the whole figure
// about the object's origin; the object's transform, and so its children, are untouched.

#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "engine/anim/Affine2D.h"
#include "engine/anim/SkeletonData.h"

namespace engine {

// One attachment to draw, in draw order: what it is, where and in which colour.
struct PosedAttachment {
    const Attachment* attachment;
    int slot;
    // Attachment space (its centre at the origin, unrotated) to skeleton space.
    Affine2D transform;
    // Skeleton colour x slot colour x attachment colour.
    Color color;
};

class Skeleton {
public:
    struct Bone {
        // Current values relative to the parent (setup pose plus the animations).
        float x = 0, y = 0, rotation = 0, scaleX = 1, scaleY = 1;
        Affine2D world;  // bone space to skeleton space, after UpdateWorldTransform
    };
    struct Slot {
        const Attachment* attachment = nullptr;  // null shows nothing
        Color color;
    };

    // Starts in the setup pose with the "default" skin (or none), posed.
    explicit Skeleton(std::shared_ptr<const SkeletonData> data);

    const SkeletonData& data() const { return *data_; }
    const std::shared_ptr<const SkeletonData>& sharedData() const { return data_; }

    // Mirrors: -1 flips the figure horizontally (scaleX) or vertically (scaleY). Other
    // values scale it. Takes effect at the next UpdateWorldTransform.
    float scaleX = 1;
    float scaleY = 1;
    // Multiplies every slot's colour (a fade of the whole figure).
    Color color;

    std::vector<Bone>& bones() { return bones_; }
    const std::vector<Bone>& bones() const { return bones_; }
    std::vector<Slot>& slots() { return slots_; }
    const std::vector<Slot>& slots() const { return slots_; }

    // The current skin's name; empty when only "default" (or nothing) is used.
    const std::string& skinName() const;
    const Skin* skin() const { return skin_; }
    // Switches skins: every slot shows its current attachment's name from the new skin (or
    // "default"). False, and nothing changed, when the data has no such skin; an empty
    // name goes back to "default" alone.
    bool SetSkin(std::string_view name);
    // The attachment `name` for `slot`: in the current skin, then in "default".
    const Attachment* FindAttachment(int slot, std::string_view name) const;

    void SetToSetupPose();
    void SetBonesToSetupPose();
    void SetSlotsToSetupPose();
    // Computes every bone's world transform from the current local values and the flip.
    void UpdateWorldTransform();

    // The visible attachments in draw order, replacing `out`'s contents.
    void CollectDrawList(std::vector<PosedAttachment>& out) const;

private:
    std::shared_ptr<const SkeletonData> data_;
    const Skin* skin_ = nullptr;          // the chosen skin, or null
    const Skin* default_skin_ = nullptr;  // the "default" skin, or null
    std::vector<Bone> bones_;
    std::vector<Slot> slots_;
    std::vector<const Attachment*> setup_attachments_;  // per slot, for the current skin
};

}  // namespace engine
