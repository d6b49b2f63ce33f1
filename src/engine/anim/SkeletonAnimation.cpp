/*
 * Runs a figure on a game object: builds its Skeleton and AnimationState on demand, moves the
 * animations on, poses the skeleton and switches child colliders to match. Advance only moves
 * time; Pose then applies the state and drives the colliders. Switching a collider can run
 * listeners that destroy this component, so the code copies its id first and resolves it before
 * touching members again. The posed_ values record what the last Pose used, which is how PoseStale
 * notices changes made since.
 */
#include "engine/anim/SkeletonAnimation.h"

#include "engine/anim/AnimationSystem.h"
#include "engine/core/GameObject.h"
#include "engine/core/Scene.h"
#include "engine/log/Log.h"
#include "engine/physics/Collider2D.h"
#include "engine/reflect/TypeRegistry.h"

namespace engine {

bool SkeletonAnimation::Initialize() {
    if (skeleton_) {
        return true;
    }
    // Nothing named yet (a component made in code gets its fields after it wakes), or
    // this very name already failed and was logged.
    if (skeletonData.empty() || (failed_ && failed_name_ == skeletonData)) {
        return false;
    }
    // Marked as failed before the attempt, so both early returns below leave the name recorded;
    // only success clears the mark. Naming other data in skeletonData allows a new try.
    failed_ = true;
    failed_name_ = skeletonData;
    AnimationSystem* system = scene().Service<AnimationSystem>();
    if (!system) {
        Log::Error("SkeletonAnimation on '" + gameObject().name() +
                   "': the scene has no animation system");
        return false;
    }
    std::shared_ptr<const SkeletonData> data = system->FindData(skeletonData);
    if (!data) {
        return false;  // FindData logged why
    }
    failed_ = false;
    skeleton_ = std::make_unique<Skeleton>(data);
    state_ = std::make_unique<AnimationState>(data);
    // An unknown skin is only logged: the figure is still built and keeps the "default" skin.
    if (!initialSkin.empty() && !skeleton_->SetSkin(initialSkin)) {
        Log::Error(data->name + ": no skin '" + initialSkin + "' (on '" + gameObject().name() +
                   "')");
    }
    // SetSkin swaps only attachments already showing. A slot whose setup attachment exists in
    // initialSkin but not in "default" is still null here, and this call fills it from the new
    // skin's setup list.
    skeleton_->SetSlotsToSetupPose();
    skeleton_->scaleX = initialFlipX ? -1 : 1;
    if (!animationName.empty()) {
        state_->SetAnimation(0, animationName, loop);
    }
    // Has to come before Pose, which moves the driven objects: the positions and scales read here
    // are taken as the unflipped ones.
    ResolveDriven();
    // Driven colliders are shut (or opened) from the start, whatever the template says.
    ObjectId self = Id();
    Pose();
    // Pose may have destroyed this component, so the answer comes from the copied id and no member
    // is read. The accessors then return null instead of reading skeleton_.
    return ObjectTable::Resolve(self) != nullptr;
}

void SkeletonAnimation::ResolveDriven() {
    const auto& paths = skeleton_->data().colliderPaths;
    driven_.assign(paths.size(), Driven{});
    open_.assign(paths.size(), 0);
    for (size_t i = 0; i < paths.size(); ++i) {
        Transform* t = transform().Find(paths[i]);
        if (!t) {
            Log::Error(skeleton_->data().name + ": no child '" + paths[i] + "' below '" +
                       gameObject().name() + "' for a collider window");
            // The entry stays in the list with no object, so that each colliderIndex still matches
            // its place in driven_; the drive methods skip it.
            continue;
        }
        driven_[i].object = &t->gameObject();
        driven_[i].baseX = t->localPosition().x;
        driven_[i].baseScaleX = t->localScale().x;
    }
}

Skeleton* SkeletonAnimation::skeleton() {
    return Initialize() ? skeleton_.get() : nullptr;
}

AnimationState* SkeletonAnimation::state() {
    return Initialize() ? state_.get() : nullptr;
}

TrackEntry* SkeletonAnimation::SetAnimation(int track, std::string_view name, bool loopIt) {
    AnimationState* s = state();
    return s ? s->SetAnimation(track, name, loopIt) : nullptr;
}

void SkeletonAnimation::ClearTracks() {
    if (AnimationState* s = state()) {
        s->ClearTracks();
    }
}

bool SkeletonAnimation::SetSkin(std::string_view name) {
    Skeleton* s = skeleton();
    if (!s) {
        return false;
    }
    if (!s->SetSkin(name)) {
        Log::Error(s->data().name + ": no skin '" + std::string(name) + "' (on '" +
                   gameObject().name() + "')");
        return false;
    }
    return true;
}

void SkeletonAnimation::SetFlipX(bool flip) {
    if (Skeleton* s = skeleton()) {
        // Nothing moves yet: the changed scaleX makes PoseStale true, and the next pose mirrors
        // both the figure and its driven objects.
        s->scaleX = flip ? -1 : 1;
    }
}

// Does not build the skeleton, so it is false before then even when initialFlipX is set.
bool SkeletonAnimation::flipX() const {
    return skeleton_ && skeleton_->scaleX < 0;
}

Color SkeletonAnimation::GetColor() const {
    return skeleton_ ? skeleton_->color : Color{};
}

void SkeletonAnimation::SetColor(Color color) {
    if (Skeleton* s = skeleton()) {
        // Needs no new pose, as CollectDrawList multiplies this colour in each time it runs;
        // PoseStale therefore does not compare it.
        s->color = color;
    }
}

Affine2D SkeletonAnimation::LocalToWorld() const {
    const Transform& t = transform();
    Vector3 p = t.position();
    Vector3 s = t.lossyScale();
    return Affine2D::FromTRS(p.x, p.y, t.rotation(), s.x, s.y);
}

void SkeletonAnimation::CollectWorldDrawList(std::vector<PosedAttachment>& out) {
    out.clear();
    if (!skeleton()) {
        return;
    }
    // The posed_ values are left alone here, so PoseStale stays true until Pose has also driven
    // the colliders.
    if (PoseStale()) {
        // Only the figure: collider windows follow in the next Animation phase.
        state_->Apply(*skeleton_);
    }
    skeleton_->CollectDrawList(out);
    Affine2D world = LocalToWorld();
    for (PosedAttachment& p : out) {
        // The object's transform goes on the left: the attachment is placed in skeleton space
        // first, then in the world.
        p.transform = world * p.transform;
    }
}

void SkeletonAnimation::Advance(float seconds, std::vector<TrackEntry>& completes) {
    if (state_) {
        // A zero or negative timeScale stands still rather than playing backwards: 0.02 seconds
        // become 0.01 at scale 0.5, and 0 at scale -1.
        state_->Update(seconds * (timeScale > 0 ? timeScale : 0), completes);
    }
}

bool SkeletonAnimation::PoseStale() const {
    return skeleton_ &&
           (state_->changes() != posed_changes_ || skeleton_->scaleX != posed_scale_x_ ||
            skeleton_->scaleY != posed_scale_y_ || skeleton_->skin() != posed_skin_);
}

void SkeletonAnimation::Pose() {
    if (!skeleton_) {
        return;
    }
    state_->Apply(*skeleton_);
    // Recorded before DriveWindows, whose listeners may destroy this component. If one of them
    // changes the flip or skin instead, the values differ again and the change is not missed.
    posed_changes_ = state_->changes();
    posed_scale_x_ = skeleton_->scaleX;
    posed_scale_y_ = skeleton_->scaleY;
    posed_skin_ = skeleton_->skin();
    DriveWindows();
}

bool SkeletonAnimation::DriveWindows() {
    if (driven_.empty()) {
        return true;
    }
    // Windows of all tracks are gathered before any collider is switched, so an object is open if
    // any track opens it, and listeners cannot change the tracks during the loop.
    std::fill(open_.begin(), open_.end(), 0);
    for (const TrackEntry& e : state_->tracks()) {
        if (!e.animation) {
            continue;
        }
        float t = e.AnimationTime();
        for (const ColliderWindow& w : e.animation->colliders) {
            // The end is exclusive. A window from 0.2 to 0.4 is open at 0.2 and shut at 0.4; one
            // that starts at 0.4 on the same object takes over with no gap.
            if (t >= w.start && t < w.end) {
                open_[static_cast<size_t>(w.colliderIndex)] = 1;
            }
        }
    }
    // Only the sign is used: a scaleX of -2 mirrors the driven objects but does not double their
    // offset or size.
    float sign = skeleton_->scaleX < 0 ? -1.0f : 1.0f;
    for (size_t i = 0; i < driven_.size(); ++i) {
        // Mirrored before opening, so a collider is never enabled on the side the figure has just
        // turned from.
        MirrorDriven(driven_[i], sign);
        // Windows closing send exits at once; a listener may destroy this very object.
        if (!DriveColliders(driven_[i], open_[i] != 0)) {
            return false;
        }
    }
    return true;
}

void SkeletonAnimation::MirrorDriven(const Driven& d, float sign) {
    GameObject* o = d.object.Get();
    if (!o) {
        return;
    }
    Transform& t = o->transform();
    Vector3 p = t.localPosition();
    Vector3 s = t.localScale();
    // Worked out from the stored base, not from the current value, so repeated calls do not flip
    // back and forth: a baseX of 1.5 gives -1.5 on every mirrored pose. Local y and z keep what
    // they have, and an object already in place is not written to.
    if (p.x != d.baseX * sign || s.x != d.baseScaleX * sign) {
        t.SetLocalPosition({d.baseX * sign, p.y, p.z});
        t.SetLocalScale({d.baseScaleX * sign, s.y, s.z});
    }
}

bool SkeletonAnimation::DriveColliders(const Driven& d, bool open) {
    ObjectId self = Id();
    GameObject* o = d.object.Get();
    if (!o) {
        return true;
    }
    // By index and id: a collider's exits run listeners that may change the object.
    for (size_t i = 0; i < o->components().size(); ++i) {
        auto* c = dynamic_cast<Collider2D*>(o->components()[i].get());
        // Colliders already in the wanted state are passed over, so a window that stays open does
        // not enable them again on each pose.
        if (!c || c->enabled() == open) {
            continue;
        }
        ObjectId object = o->Id();
        c->SetEnabled(open);
        // Checked first because `d` lives in this component's driven_ and would be gone with it.
        if (!ObjectTable::Resolve(self)) {
            return false;
        }
        // Only the driven object is gone: its component list must not be read again, but the
        // caller can go on to the next one.
        if (!ObjectTable::Resolve(object)) {
            return true;
        }
    }
    return true;
}

void SkeletonAnimation::Awake() {
    // A false result needs no handling, since skeleton() and state() try again when called.
    Initialize();
}

void SkeletonAnimation::OnEnable() {
    if (AnimationSystem* system = scene().Service<AnimationSystem>()) {
        system->Add(*this);
    }
}

void SkeletonAnimation::OnDisable() {
    // Leaves the system's list before any collider is shut, while this component is certain to
    // exist. The value ~0u means it is not registered.
    if (slot_ != ~0u) {
        if (AnimationSystem* system = scene().Service<AnimationSystem>()) {
            system->Remove(*this);
        }
    }
    // A disabled figure strikes nothing.
    ObjectId self = Id();
    for (size_t i = 0; i < driven_.size(); ++i) {
        // Shuts every driven object whatever open_ says; DriveWindows refills open_ before it is
        // next read.
        if (!DriveColliders(driven_[i], false) || !ObjectTable::Resolve(self)) {
            return;
        }
    }
}

// Initialize reads the data, skin, flip and starting animation fields once, so setting them on a
// built component changes nothing here; timeScale is read at every Advance.
void RegisterAnimationTypes() {
    Reflect<SkeletonAnimation>("SkeletonAnimation")
        .Field("skeletonData", &SkeletonAnimation::skeletonData)
        .Doc("The skeleton file it shows (in the bundle skeletons).")
        .Field("animationName", &SkeletonAnimation::animationName)
        .Doc("The animation played from the start.")
        .Field("loop", &SkeletonAnimation::loop)
        .Doc("Loops the starting animation.")
        .Field("initialSkin", &SkeletonAnimation::initialSkin)
        .Doc("The skin shown from the start.")
        .Field("initialFlipX", &SkeletonAnimation::initialFlipX)
        .Doc("Mirrored from the start.")
        .Field("timeScale", &SkeletonAnimation::timeScale)
        .Doc("How fast its animations play (1 normal).")
        .Field("sortingLayer", &SkeletonAnimation::sortingLayer)
        .Doc("The sorting layer (drawn over lower layers).")
        .Field("sortingOrder", &SkeletonAnimation::sortingOrder)
        .Doc("The order within its layer (higher is in front).");
}

}  // namespace engine
