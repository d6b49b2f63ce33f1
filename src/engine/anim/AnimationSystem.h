#pragma once
// The skeletal animation of one scene: the skeleton data its skeletons are built from
// (by name, loaded once through a source and kept), and the per-frame pass over every
// active SkeletonAnimation:
//   1. advance each skeleton's tracks by the frame's scaled time, pose it and drive its
//      collider windows;
//   2. then fire the complete events collected in step 1, in order, each only while its
//      entry is still current and its skeleton active and enabled;
//   3. re-pose the skeletons whose animations the listeners changed, so the frame shows
//      (and the next physics step sees) the new entries at their start.
// An entry set before the pass advances in it; one set by a complete listener starts
// with the next frame's pass.

#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <unordered_map>
#include <utility>
#include <vector>

#include "engine/anim/AnimationState.h"
#include "engine/anim/SkeletonData.h"
#include "engine/core/Object.h"
#include "engine/core/Outcome.h"

namespace engine {

class Engine;
class GameObject;
class Scene;
class SkeletonAnimation;

class AnimationSystem {
public:
    // Not attached to a frame loop: call Update yourself. Registers itself as the scene's
    // animation system; the scene must outlive it.
    explicit AnimationSystem(Scene& scene);
    // Updates in `engine`'s Animation phase by the frame's scaled time. The engine must
    // outlive the system.
    explicit AnimationSystem(Engine& engine);
    ~AnimationSystem();
    AnimationSystem(const AnimationSystem&) = delete;
    AnimationSystem& operator=(const AnimationSystem&) = delete;

    // Where data not added by hand comes from: the JSON text for a name, or why not.
    using Source = std::function<Outcome<std::string>(const std::string& name)>;
    void SetSource(Source source) { source_ = std::move(source); }
    // Data under its own name, replacing any kept under it.
    void AddData(std::shared_ptr<const SkeletonData> data);
    // Parses `json` and keeps it under `name`; false, with the error logged, when it is
    // bad (what was kept under the name stays).
    bool LoadData(const std::string& name, std::string_view json);
    // Data by name: kept, or loaded through the source and kept. Null when it cannot be
    // had; the error is logged once per name and the failure kept too.
    std::shared_ptr<const SkeletonData> FindData(const std::string& name);
    // Finds the data of every skeleton on `root` and below it, inactive ones too, so that
    // objects copied or woken later build theirs without parsing any file.
    void Preload(const GameObject& root);

    // One pass as above.
    void Update(float seconds);
    // Skeletons taking part (active and enabled).
    size_t ActiveCount() const { return active_; }

    // Called by SkeletonAnimation as it becomes active and stops being so.
    void Add(SkeletonAnimation& skeleton);
    void Remove(SkeletonAnimation& skeleton);

private:
    void Compact();

    Scene& scene_;
    Engine* engine_ = nullptr;
    uint64_t hook_ = 0;
    Source source_;
    std::unordered_map<std::string, std::shared_ptr<const SkeletonData>> data_;
    std::vector<SkeletonAnimation*> skeletons_;  // null: removed during a pass
    size_t active_ = 0;
    bool updating_ = false;
    bool holes_ = false;
    std::vector<TrackEntry> scratch_;
    std::vector<std::pair<ObjectId, TrackEntry>> completes_;
};

}  // namespace engine
