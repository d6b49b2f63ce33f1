/*
 * Keeps one figure's pose and turns it into a list of things to draw. Construction picks a skin,
 * copies the setup pose and then chains the bone transforms from the roots down. Later changes to
 * local bone values or the flip need UpdateWorldTransform before CollectDrawList, which reads the
 * stored world transforms as they are. Attachments are plain pointers into the shared data, which
 * data_ keeps alive.
 */
#include "engine/anim/Skeleton.h"

namespace engine {
namespace {

Color Multiply(Color p, Color q) {
    return {p.r * q.r, p.g * q.g, p.b * q.b, p.a * q.a};
}

const std::string kNoSkin;

}  // namespace

Skeleton::Skeleton(std::shared_ptr<const SkeletonData> data)
    : data_(std::move(data)),
      default_skin_(data_->FindSkin("default")),
      bones_(data_->bones.size()),
      slots_(data_->slots.size()),
      setup_attachments_(data_->slots.size(), nullptr) {
    // Fills setup_attachments_, which SetToSetupPose copies into the slots; in the other order
    // every slot would start empty.
    SetSkin("");
    SetToSetupPose();
    UpdateWorldTransform();
}

const std::string& Skeleton::skinName() const {
    return skin_ ? skin_->name : kNoSkin;
}

const Attachment* Skeleton::FindAttachment(int slot, std::string_view name) const {
    if (skin_) {
        if (const Attachment* a = skin_->Find(slot, name)) {
            return a;
        }
    }
    return default_skin_ ? default_skin_->Find(slot, name) : nullptr;
}

bool Skeleton::SetSkin(std::string_view name) {
    const Skin* skin = nullptr;
    if (!name.empty() && name != "default") {
        skin = data_->FindSkin(name);
        if (!skin) {
            return false;
        }
    }
    // Set before the loop, because FindAttachment searches skin_ first.
    skin_ = skin;
    for (size_t i = 0; i < slots_.size(); ++i) {
        int slot = static_cast<int>(i);
        const std::string& setup = data_->slots[i].attachment;
        setup_attachments_[i] = setup.empty() ? nullptr : FindAttachment(slot, setup);
        if (slots_[i].attachment) {
            // A name in neither skin leaves the slot null, and the name is lost with the pointer,
            // so a later switch cannot bring it back by itself.
            slots_[i].attachment = FindAttachment(slot, slots_[i].attachment->name);
        }
    }
    return true;
}

void Skeleton::SetToSetupPose() {
    SetBonesToSetupPose();
    SetSlotsToSetupPose();
}

void Skeleton::SetBonesToSetupPose() {
    for (size_t i = 0; i < bones_.size(); ++i) {
        const BoneData& d = data_->bones[i];
        Bone& b = bones_[i];
        b.x = d.x;
        b.y = d.y;
        b.rotation = d.rotation;
        b.scaleX = d.scaleX;
        b.scaleY = d.scaleY;
    }
}

void Skeleton::SetSlotsToSetupPose() {
    for (size_t i = 0; i < slots_.size(); ++i) {
        slots_[i].attachment = setup_attachments_[i];
        slots_[i].color = data_->slots[i].color;
    }
}

void Skeleton::UpdateWorldTransform() {
    // Only roots take the flip; children inherit it. With scaleX -1, a root at x 2 lands at -2 and
    // its unrotated, unscaled child at x 1 lands at -3.
    Affine2D flip{scaleX, 0, 0, scaleY, 0, 0};
    for (size_t i = 0; i < bones_.size(); ++i) {
        Bone& b = bones_[i];
        Affine2D local = Affine2D::FromTRS(b.x, b.y, b.rotation, b.scaleX, b.scaleY);
        int parent = data_->bones[i].parent;
        // Parents come first in the data, so theirs is already done.
        b.world = (parent < 0 ? flip : bones_[static_cast<size_t>(parent)].world) * local;
    }
}

void Skeleton::CollectDrawList(std::vector<PosedAttachment>& out) const {
    out.clear();
    for (size_t i = 0; i < slots_.size(); ++i) {
        const Slot& s = slots_[i];
        if (!s.attachment) {
            continue;
        }
        const Attachment& a = *s.attachment;
        const Bone& bone = bones_[static_cast<size_t>(data_->slots[i].bone)];
        // Alphas of 0.5, 0.5 and 1 give 0.25. The entry borrows its attachment, so it must not
        // outlive the skeleton data.
        out.push_back({&a, static_cast<int>(i),
                       bone.world * Affine2D::FromTRS(a.x, a.y, a.rotation, 1, 1),
                       Multiply(Multiply(color, s.color), a.color)});
    }
}

}  // namespace engine
