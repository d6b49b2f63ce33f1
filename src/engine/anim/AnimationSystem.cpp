/*
 * Keeps a scene's skeleton data by name and runs its active skeletons through a frame pass. Each
 * skeleton stores its own index into the list, which makes removal quick but means every move
 * within the list must update that index. Listeners and posing can add, remove or destroy
 * skeletons in mid-pass, so during Update removals only leave null holes, and Compact closes them
 * at the end.
 */
#include "engine/anim/AnimationSystem.h"

#include <algorithm>

#include "engine/anim/SkeletonAnimation.h"
#include "engine/core/GameObject.h"
#include "engine/core/Scene.h"
#include "engine/log/Log.h"
#include "engine/loop/Engine.h"

namespace engine {

AnimationSystem::AnimationSystem(Scene& scene) : scene_(scene) {
    if (scene.Service<AnimationSystem>()) {
        Log::Error("The scene already has an animation system; the new one replaces it.");
    }
    scene.Provide(this);
}

AnimationSystem::AnimationSystem(Engine& engine) : AnimationSystem(engine.scene()) {
    engine_ = &engine;
    // The hook captures this object, so the destructor has to remove it.
    hook_ = engine.AddHook(FramePhase::Animation, [this] { Update(engine_->time().deltaTime); });
}

AnimationSystem::~AnimationSystem() {
    if (engine_) {
        engine_->RemoveHook(hook_);
    }
    // Skeletons may outlive the system; resetting the slot to ~0u, the mark for "not listed", lets
    // another system add them later.
    for (SkeletonAnimation* s : skeletons_) {
        if (s) {
            s->slot_ = ~0u;
        }
    }
    // A newer system may have taken over the scene's registration, which must then stay.
    if (scene_.Service<AnimationSystem>() == this) {
        scene_.Provide<AnimationSystem>(nullptr);
    }
}

void AnimationSystem::AddData(std::shared_ptr<const SkeletonData> data) {
    // The name is copied first because the pointer that owns it is moved away on the next line.
    std::string name = data->name;
    data_[name] = std::move(data);
}

bool AnimationSystem::LoadData(const std::string& name, std::string_view json) {
    auto loaded = LoadSkeletonData(json, name);
    if (!loaded) {
        Log::Error(loaded.error());
        return false;
    }
    AddData(loaded.value());
    return true;
}

std::shared_ptr<const SkeletonData> AnimationSystem::FindData(const std::string& name) {
    // A kept null counts as found, so a failed name is not tried again until AddData or LoadData
    // replaces it.
    if (auto it = data_.find(name); it != data_.end()) {
        return it->second;
    }
    std::shared_ptr<const SkeletonData> data;
    if (!source_) {
        Log::Error("Skeleton data '" + name + "' is not loaded and there is no source for it");
    } else if (Outcome<std::string> text = source_(name); !text) {
        Log::Error("Skeleton data '" + name + "': " + text.error());
    } else if (auto loaded = LoadSkeletonData(text.value(), name); !loaded) {
        Log::Error(loaded.error());
    } else {
        data = loaded.value();
    }
    data_[name] = data;  // a failure is kept as null, so it is logged once
    return data;
}

void AnimationSystem::Preload(const GameObject& root) {
    for (const auto& component : root.components()) {
        const auto* skeleton = dynamic_cast<const SkeletonAnimation*>(component.get());
        if (skeleton && !skeleton->skeletonData.empty()) {
            FindData(skeleton->skeletonData);
        }
    }
    for (const GameObject* child : root.children()) {
        Preload(*child);
    }
}

void AnimationSystem::Add(SkeletonAnimation& skeleton) {
    if (skeleton.slot_ != ~0u) {
        return;
    }
    skeleton.slot_ = static_cast<uint32_t>(skeletons_.size());
    skeletons_.push_back(&skeleton);
    // Counted separately because the list's size includes holes during a pass.
    ++active_;
}

void AnimationSystem::Remove(SkeletonAnimation& skeleton) {
    uint32_t slot = skeleton.slot_;
    // A slot of ~0u fails the range test, so removing an unlisted skeleton does nothing; the
    // pointer test catches a slot that belongs to another.
    if (slot >= skeletons_.size() || skeletons_[slot] != &skeleton) {
        return;
    }
    --active_;
    if (updating_) {
        skeletons_[slot] = nullptr;  // the pass runs by index; compacted after it
        holes_ = true;
    } else {
        // Order does not matter outside a pass: the last one takes the free place.
        skeletons_[slot] = skeletons_.back();
        skeletons_[slot]->slot_ = slot;
        skeletons_.pop_back();
    }
    // Set last: when the skeleton is itself the final element, the swap above has just written its
    // old slot back.
    skeleton.slot_ = ~0u;
}

void AnimationSystem::Compact() {
    size_t kept = 0;
    for (SkeletonAnimation* s : skeletons_) {
        if (s) {
            // Survivors move down in order and get their new index: slots 0, 2 and 3 become 0, 1
            // and 2 when slot 1 is a hole.
            s->slot_ = static_cast<uint32_t>(kept);
            skeletons_[kept++] = s;
        }
    }
    skeletons_.resize(kept);
    holes_ = false;
}

void AnimationSystem::Update(float seconds) {
    // A nested pass would clear the event list and scratch buffer that the outer one is still
    // using.
    if (updating_) {
        Log::Error("AnimationSystem::Update called from an animation listener; ignored.");
        return;
    }
    updating_ = true;
    completes_.clear();
    // By index: skeletons added meanwhile are appended and wait for the next pass.
    size_t count = skeletons_.size();
    for (size_t i = 0; i < count; ++i) {
        SkeletonAnimation* s = skeletons_[i];
        if (!s || !s->IsActiveAndEnabled()) {
            continue;
        }
        scratch_.clear();
        s->Advance(seconds, scratch_);
        // The id is taken before Pose, and events are stored by id rather than pointer, so one
        // whose skeleton has since been destroyed can be recognised.
        ObjectId id = s->Id();
        for (const TrackEntry& e : scratch_) {
            completes_.emplace_back(id, e);
        }
        s->Pose();  // may destroy s (a window closing runs trigger listeners)
    }
    for (size_t i = 0; i < completes_.size(); ++i) {
        // Resolved afresh for each event, as an earlier listener may have destroyed or disabled
        // this skeleton.
        auto* s = dynamic_cast<SkeletonAnimation*>(ObjectTable::Resolve(completes_[i].first));
        if (s && s->IsActiveAndEnabled() && s->state_) {
            TrackEntry entry = completes_[i].second;  // the vector is not touched meanwhile
            s->state_->Fire(entry);
        }
    }
    // The size is read again on each round, so skeletons added during the pass are also posed here
    // if stale, though their time has not advanced.
    for (size_t i = 0; i < skeletons_.size(); ++i) {
        SkeletonAnimation* s = skeletons_[i];
        if (s && s->IsActiveAndEnabled() && s->PoseStale()) {
            s->Pose();
        }
    }
    // Cleared only after the last loop, since until then a removal must not shift the entries
    // being walked.
    updating_ = false;
    if (holes_) {
        Compact();
    }
}

}  // namespace engine
