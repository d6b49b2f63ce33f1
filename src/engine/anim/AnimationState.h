#pragma once
// Tracks of animations playing on one skeleton, and their complete events.
//
// - Each track plays one entry. SetAnimation replaces the track's entry at once (the same
//   animation again starts over from 0); the replaced entry fires nothing more.
//   ClearTrack and ClearTracks end entries and fire nothing.
// - An entry's time runs by the update's seconds x the state's timeScale x the entry's
//   timeScale. A one-shot entry fires complete once, when its time reaches the duration,
//   and then holds its last pose. A looping entry fires complete at the end of every pass
//   (at most kMaxPassesPerUpdate per update, for loops far shorter than a frame).
// - Update only collects the completes; Fire delivers one, and only while its entry is
//   still the one on its track (an entry replaced or cleared meanwhile fires nothing).
// - Apply poses a skeleton: the setup pose first, then each track in index order, so a
//   higher track overrides what a lower one keys.

#include <cstdint>
#include <functional>
#include <memory>
#include <string_view>
#include <vector>

#include "engine/anim/SkeletonData.h"
#include "engine/core/Ref.h"

namespace engine {

class Skeleton;

struct TrackEntry {
    uint64_t id = 0;  // never reused, unique per state
    int track = 0;
    const Animation* animation = nullptr;
    bool loop = false;
    float timeScale = 1;    // 0 or more; multiplies the state's
    double trackTime = 0;   // seconds played, scaled
    int64_t completes = 0;  // complete events so far (loop passes, or 1 for an ended one-shot)

    const std::string& animationName() const { return animation->name; }
    // Where in the animation the entry stands: within the pass when looping, else up to
    // the duration.
    float AnimationTime() const;
};

class AnimationState {
public:
    static constexpr int kMaxTracks = 16;
    static constexpr size_t kReservedTracks = 4;
    static constexpr int kMaxPassesPerUpdate = 16;

    explicit AnimationState(std::shared_ptr<const SkeletonData> data);
    ~AnimationState();
    AnimationState(const AnimationState&) = delete;
    AnimationState& operator=(const AnimationState&) = delete;

    // Starts `name` on `track`, replacing the entry there. Null (logged) when the data has
    // no such animation or the track is outside 0..kMaxTracks-1; the track is untouched.
    TrackEntry* SetAnimation(int track, std::string_view name, bool loop);
    // The entry on `track`, or null.
    TrackEntry* GetCurrent(int track);
    const TrackEntry* GetCurrent(int track) const;
    void ClearTrack(int track);
    void ClearTracks();

    // Multiplies every entry's speed; negative values count as 0.
    float timeScale() const { return time_scale_; }
    void SetTimeScale(float scale) { time_scale_ = scale > 0 ? scale : 0; }

    // Advances every entry by `seconds` and appends a copy of the entry for each complete
    // event due.
    void Update(float seconds, std::vector<TrackEntry>& completes);
    // Poses `skeleton` (which must be of this state's data) for the current entries and
    // computes its world transforms.
    void Apply(Skeleton& skeleton) const;
    // Calls the listeners with `entry` if it is still the current one on its track. A
    // listener may destroy this state; Fire then stops at once.
    void Fire(const TrackEntry& entry);
    // Counts SetAnimation and Clear calls; a pose is stale when this moved.
    uint64_t changes() const { return changes_; }

    using ListenerId = uint64_t;
    using CompleteListener = std::function<void(const TrackEntry&)>;
    // Heard on every complete fired. With an `owner`, skipped (and dropped) once the owner
    // is gone. Listeners added by a listener hear the next event, not the current one.
    ListenerId AddCompleteListener(CompleteListener listener, Ref<Object> owner = {});
    void RemoveCompleteListener(ListenerId id);
    size_t ListenerCount() const;

    const std::vector<TrackEntry>& tracks() const { return tracks_; }

private:
    struct Listener {
        ListenerId id;
        CompleteListener call;
        Ref<Object> owner;
        bool owned;
        bool removed = false;  // erased once no Fire is running
    };
    void Sweep();

    std::shared_ptr<const SkeletonData> data_;
    std::vector<TrackEntry> tracks_;  // by track index; animation null = empty track
    // Shared, so a running listener outlives its removal and even this state's end (a
    // listener may destroy the object that owns the state).
    std::vector<std::shared_ptr<Listener>> listeners_;
    std::shared_ptr<bool> alive_ = std::make_shared<bool>(true);
    float time_scale_ = 1;
    uint64_t next_entry_ = 1;
    ListenerId next_listener_ = 1;
    uint64_t changes_ = 0;
    int firing_ = 0;  // listeners are compacted only outside Fire
};

}  // namespace engine
