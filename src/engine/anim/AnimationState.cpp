/*
 * Plays animations on numbered tracks, poses a skeleton from them and tells listeners when a pass
 * ends. Update moves the track times and hands copies of finished entries to the caller, who
 * passes them to Fire one by one; this keeps listeners from changing tracks_ while Update walks
 * it. Apply only reads the tracks, so it can pose at any point between updates. Entry ids tie a
 * collected complete to the entry that caused it.
 */
#include "engine/anim/AnimationState.h"

#include <algorithm>
#include <cmath>
#include <string>

#include "engine/anim/Skeleton.h"
#include "engine/log/Log.h"

namespace engine {
namespace {

// Float sums of frame times fall a hair short of a duration they add up to; without this
// a 0.5 s animation at 60 frames per second would complete on the 31st frame.
constexpr double kTimeEpsilon = 1e-6;

// The values of `keys` at time `t`, `count` of them.
void Sample(const std::vector<Keyframe>& keys, float t, int count, float* out) {
    // Finds the first key later than `t`, so a key exactly at `t` already counts as reached. The
    // keys must be sorted by time and there must be at least one.
    auto next = std::upper_bound(keys.begin(), keys.end(), t,
                                 [](float time, const Keyframe& k) { return time < k.time; });
    if (next == keys.begin()) {
        std::copy(next->values, next->values + count, out);
        return;
    }
    const Keyframe& a = *(next - 1);
    // The value holds after the last key and on a stepped curve; the time check also keeps the
    // division below from dividing by zero.
    if (next == keys.end() || a.curve == Curve::Stepped || next->time <= a.time) {
        std::copy(a.values, a.values + count, out);
        return;
    }
    // With keys 10 at 0.2 s and 30 at 0.6 s, t = 0.3 gives f = 0.25 and a value of 15.
    float f = (t - a.time) / (next->time - a.time);
    for (int i = 0; i < count; ++i) {
        out[i] = a.values[i] + (next->values[i] - a.values[i]) * f;
    }
}

}  // namespace

float TrackEntry::AnimationTime() const {
    double d = animation->duration;
    if (d <= 0) {
        return 0;
    }
    if (loop) {
        // A 0.5 s loop played for 1.2 s stands at 0.2 s. The epsilon matches the one in Update, so
        // the pose wraps to the start in the same update that counts the pass.
        return static_cast<float>(std::fmod(trackTime + kTimeEpsilon, d));
    }
    return static_cast<float>(std::min(trackTime, d));
}

AnimationState::AnimationState(std::shared_ptr<const SkeletonData> data) : data_(std::move(data)) {
    tracks_.reserve(kReservedTracks);  // a first animation on track 1 or 2 allocates nothing
}

AnimationState::~AnimationState() {
    *alive_ = false;
}

// The returned pointer points into tracks_, so it must not be kept: a later call for a higher
// track may move the entries, and ClearTracks destroys them.
TrackEntry* AnimationState::SetAnimation(int track, std::string_view name, bool loop) {
    if (track < 0 || track >= kMaxTracks) {
        Log::Error(data_->name + ": no track " + std::to_string(track) + " (0 to " +
                   std::to_string(kMaxTracks - 1) + ")");
        return nullptr;
    }
    const Animation* animation = data_->FindAnimation(name);
    if (!animation) {
        Log::Error(data_->name + ": no animation '" + std::string(name) + "'");
        return nullptr;
    }
    if (tracks_.size() <= static_cast<size_t>(track)) {
        // Tracks skipped over become empty entries with a null animation, which Update and Apply
        // pass by.
        tracks_.resize(static_cast<size_t>(track) + 1);
    }
    TrackEntry& e = tracks_[static_cast<size_t>(track)];
    e = TrackEntry{};
    // A new id even for the same animation, so a complete collected from the replaced entry no
    // longer matches in Fire.
    e.id = next_entry_++;
    e.track = track;
    e.animation = animation;
    e.loop = loop;
    ++changes_;
    return &e;
}

TrackEntry* AnimationState::GetCurrent(int track) {
    if (track < 0 || static_cast<size_t>(track) >= tracks_.size()) {
        return nullptr;
    }
    TrackEntry& e = tracks_[static_cast<size_t>(track)];
    return e.animation ? &e : nullptr;
}

const TrackEntry* AnimationState::GetCurrent(int track) const {
    return const_cast<AnimationState*>(this)->GetCurrent(track);
}

void AnimationState::ClearTrack(int track) {
    // Clearing an empty track changes no pose and so leaves changes_ alone.
    if (TrackEntry* e = GetCurrent(track)) {
        *e = TrackEntry{};
        ++changes_;
    }
}

void AnimationState::ClearTracks() {
    tracks_.clear();
    ++changes_;
}

void AnimationState::Update(float seconds, std::vector<TrackEntry>& completes) {
    for (TrackEntry& e : tracks_) {
        if (!e.animation) {
            continue;
        }
        double step = static_cast<double>(seconds) * time_scale_ * e.timeScale;
        // Written this way round so that a NaN step is skipped as well as zero and negative ones.
        if (!(step > 0)) {
            continue;
        }
        e.trackTime += step;
        double d = e.animation->duration;
        int64_t due = 0;
        if (!e.loop) {
            // The count doubles as the "already fired" mark. A one-shot of no length completes at
            // its first update with a positive step.
            due = e.completes == 0 && e.trackTime + kTimeEpsilon >= d ? 1 : 0;
        } else if (d > 0) {
            // Passes ended since the start, less those already counted: a 0.5 s loop at 1.2 s has
            // ended 2, so with 1 counted 1 is due.
            due = static_cast<int64_t>(std::floor((e.trackTime + kTimeEpsilon) / d)) - e.completes;
        } else {
            due = 1;  // a loop of no length ends a pass at every update
        }
        for (int64_t i = 0; i < std::min<int64_t>(due, kMaxPassesPerUpdate); ++i) {
            e.completes += 1;
            // Copied after the count goes up, so each copy carries the number of its own pass.
            completes.push_back(e);
        }
        if (due > kMaxPassesPerUpdate) {
            // Passes over the limit are counted but not reported, or they would come due again at
            // the next update. With 20 due, 16 are reported and 4 only counted.
            e.completes += due - kMaxPassesPerUpdate;
        }
    }
}

void AnimationState::Apply(Skeleton& skeleton) const {
    // Starting from the setup pose each time means a bone or slot that is no longer keyed returns
    // to its setup values.
    skeleton.SetToSetupPose();
    auto& bones = skeleton.bones();
    auto& slots = skeleton.slots();
    float v[4];
    for (const TrackEntry& e : tracks_) {
        if (!e.animation) {
            continue;
        }
        float t = e.AnimationTime();
        const Animation& a = *e.animation;
        for (const BoneTimeline& tl : a.bones) {
            Skeleton::Bone& bone = bones[static_cast<size_t>(tl.bone)];
            const BoneData& setup = data_->bones[static_cast<size_t>(tl.bone)];
            switch (tl.property) {
                case BoneTimeline::Property::Rotate:
                    Sample(tl.keys, t, 1, v);
                    // Rotation and translation keys are offsets from the setup pose and scale keys
                    // are factors of it. Each track computes from the setup values, not the
                    // current ones, so tracks replace each other instead of adding up.
                    bone.rotation = setup.rotation + v[0];
                    break;
                case BoneTimeline::Property::Translate:
                    Sample(tl.keys, t, 2, v);
                    bone.x = setup.x + v[0];
                    bone.y = setup.y + v[1];
                    break;
                case BoneTimeline::Property::Scale:
                    Sample(tl.keys, t, 2, v);
                    bone.scaleX = setup.scaleX * v[0];
                    bone.scaleY = setup.scaleY * v[1];
                    break;
            }
        }
        for (const SlotColorTimeline& tl : a.colors) {
            Sample(tl.keys, t, 4, v);
            slots[static_cast<size_t>(tl.slot)].color = {v[0], v[1], v[2], v[3]};
        }
        for (const SlotAttachmentTimeline& tl : a.attachments) {
            auto next = std::upper_bound(
                tl.keys.begin(), tl.keys.end(), t,
                [](float time, const SlotAttachmentTimeline::Key& k) { return time < k.time; });
            if (next == tl.keys.begin()) {
                continue;  // before its first key the slot keeps the setup attachment
            }
            const std::string& name = (next - 1)->name;
            // An empty name is a key that clears the slot, unlike having no key yet, which leaves
            // it as it was.
            slots[static_cast<size_t>(tl.slot)].attachment =
                name.empty() ? nullptr : skeleton.FindAttachment(tl.slot, name);
        }
    }
    // Must come after all tracks, since it works from the finished local values.
    skeleton.UpdateWorldTransform();
}

void AnimationState::Fire(const TrackEntry& entry) {
    const TrackEntry* current = GetCurrent(entry.track);
    // Checked once per event: if a listener replaces the entry, the remaining listeners still hear
    // this complete.
    if (!current || current->id != entry.id) {
        return;
    }
    // A copy of the shared flag, because alive_ itself is gone once a listener destroys this
    // state.
    std::shared_ptr<bool> alive = alive_;
    ++firing_;
    // By index up to the count at the start: listeners may add or remove listeners.
    size_t count = listeners_.size();
    for (size_t i = 0; i < count; ++i) {
        // Holds the listener during its call, as adding a listener may move the vector's contents.
        std::shared_ptr<Listener> l = listeners_[i];
        if (l->removed) {
            continue;
        }
        // `owned` tells a listener whose owner has gone from one that was added without an owner.
        if (l->owned && !l->owner) {
            l->removed = true;
            continue;
        }
        l->call(entry);
        // No member may be touched from here on, not even firing_, so this returns without the
        // clean-up below.
        if (!*alive) {
            return;
        }
    }
    --firing_;
    Sweep();
}

void AnimationState::Sweep() {
    // A listener may call Fire or remove listeners, so erasing waits for the outermost Fire; doing
    // it earlier would shift the indexes its loop relies on.
    if (firing_ == 0) {
        listeners_.erase(
            std::remove_if(listeners_.begin(), listeners_.end(),
                           [](const std::shared_ptr<Listener>& l) { return l->removed; }),
            listeners_.end());
    }
}

AnimationState::ListenerId AnimationState::AddCompleteListener(CompleteListener listener,
                                                               Ref<Object> owner) {
    ListenerId id = next_listener_++;
    bool owned = owner.Id() != kNoObject;
    listeners_.push_back(
        std::make_shared<Listener>(Listener{id, std::move(listener), owner, owned}));
    return id;
}

void AnimationState::RemoveCompleteListener(ListenerId id) {
    for (const auto& l : listeners_) {
        if (l->id == id) {
            // Marking takes effect at once, even in a running Fire: a listener not yet reached is
            // skipped.
            l->removed = true;
        }
    }
    Sweep();
}

size_t AnimationState::ListenerCount() const {
    // A listener whose owner has gone still counts until a Fire comes across it.
    return static_cast<size_t>(std::count_if(listeners_.begin(), listeners_.end(),
                                             [](const auto& l) { return !l->removed; }));
}

}  // namespace engine
