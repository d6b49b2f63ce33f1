/*
 * Drives an AnimationState by hand, mostly in steps of 1/60 s, and checks which completes come out
 * and what pose results. Update advances the tracks and collects the due completes in a vector;
 * Fire then delivers them to the listeners, so a test can change the state between the two steps.
 * Play wraps that loop and labels a complete with its frame, which is the duration times 60
 * divided by the speed.
 */
#include "engine/anim/AnimationState.h"

#include <gtest/gtest.h>

#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "engine/anim/Skeleton.h"

namespace engine {
namespace {

std::shared_ptr<const SkeletonData> Figure() {
    std::ifstream in(std::string(LUAGAME_SOURCE_DIR) + "/tests/engine/anim/data/figure.json");
    std::ostringstream text;
    text << in.rdbuf();
    return LoadSkeletonData(text.str(), "figure").value();
}

// Runs `frames` updates of 1/60 s, firing what is due; returns the names completed, with
// the frame number: "30:attack".
std::vector<std::string> Play(AnimationState& state, int frames, int first = 1) {
    std::vector<std::string> fired;
    // first is captured by reference and moves with the loop below, so a complete is labelled with
    // the update that fired it, counted from 1 by default.
    auto id = state.AddCompleteListener([&](const TrackEntry& e) {
        fired.push_back(std::to_string(first) + ":" + e.animationName());
    });
    std::vector<TrackEntry> due;
    for (int f = 0; f < frames; ++f, ++first) {
        due.clear();
        state.Update(1.0f / 60, due);
        for (const TrackEntry& e : due) {
            state.Fire(e);
        }
    }
    // The listener refers to locals of this call, so it must not stay in the state after the
    // return.
    state.RemoveCompleteListener(id);
    return fired;
}

TEST(AnimationStateTest, OneShotCompletesOnceAtItsEndAndHoldsItsLastPose) {
    AnimationState state(Figure());
    state.SetAnimation(1, "attack", false);  // 0.5 s: 30 frames
    // 90 frames are 1.5 s, three times the length, yet there is one complete and the time stops at
    // 0.5.
    EXPECT_EQ(Play(state, 90), std::vector<std::string>{"30:attack"});
    EXPECT_FLOAT_EQ(state.GetCurrent(1)->AnimationTime(), 0.5f);
}

TEST(AnimationStateTest, LoopCompletesEveryPass) {
    AnimationState state(Figure());
    state.SetAnimation(0, "dodge", true);  // 0.4 s: 24 frames a pass
    EXPECT_EQ(Play(state, 73), (std::vector<std::string>{"24:dodge", "48:dodge", "72:dodge"}));
}

TEST(AnimationStateTest, TimeScalesMultiply) {
    AnimationState state(Figure());
    state.SetTimeScale(2);
    state.SetAnimation(0, "dodge", false)->timeScale = 1.5f;  // 0.4 s at 3x: 8 frames
    EXPECT_EQ(Play(state, 20), std::vector<std::string>{"8:dodge"});
    // A negative scale reads back as 0, so time can stand still but not run backwards.
    state.SetTimeScale(-1);
    EXPECT_EQ(state.timeScale(), 0);
}

TEST(AnimationStateTest, ReplacingOrClearingFiresNothingForTheOldEntry) {
    AnimationState state(Figure());
    std::vector<std::string> fired;
    state.AddCompleteListener([&](const TrackEntry& e) { fired.push_back(e.animationName()); });
    std::vector<TrackEntry> due;

    // A complete collected, then the entry replaced before it is delivered: dropped.
    state.SetAnimation(1, "dodge", false);
    // 0.5 s passes dodge's end at 0.4 s, so its complete is due but not yet delivered.
    state.Update(0.5f, due);
    ASSERT_EQ(due.size(), 1u);
    state.SetAnimation(1, "dodge", false);  // the same animation starts over
    EXPECT_EQ(state.GetCurrent(1)->trackTime, 0);
    // The collected entry has the same track and animation name as the current one, so Fire has to
    // tell entries apart by more than these two.
    state.Fire(due[0]);
    EXPECT_TRUE(fired.empty());

    // Cleared tracks: nothing fires, then or later.
    due.clear();
    state.Update(0.5f, due);
    state.ClearTracks();
    for (const TrackEntry& e : due) {
        state.Fire(e);
    }
    due.clear();
    state.Update(1, due);
    EXPECT_TRUE(fired.empty());
    EXPECT_TRUE(due.empty());
    EXPECT_EQ(state.GetCurrent(1), nullptr);
}

TEST(AnimationStateTest, ListenerThatRestartsEachTimeGetsACompleteEveryDuration) {
    // How a controller loops a one-shot: it starts it again from its complete handler.
    AnimationState state(Figure());
    // Runs inside Fire, after the update, so the new pass starts from 0 and ends 24 frames later,
    // at 48. The entry passed in is the copy in Play's vector and not the one being replaced on
    // the track.
    state.AddCompleteListener(
        [&](const TrackEntry& e) { state.SetAnimation(e.track, e.animationName(), false); });
    state.SetAnimation(1, "dodge", false);
    EXPECT_EQ(Play(state, 49), (std::vector<std::string>{"24:dodge", "48:dodge"}));
}

TEST(AnimationStateTest, ListenersWithAGoneOwnerAreDropped) {
    AnimationState state(Figure());
    int calls = 0;
    struct Owner : Object {
        const char* TypeName() const override { return "Owner"; }
        const std::string& DisplayName() const override { return name; }
        std::string name = "owner";
    };
    auto owner = std::make_unique<Owner>();
    // The Ref names an owner without keeping it alive; once the owner is destroyed, the callback
    // is not called again.
    state.AddCompleteListener([&](const TrackEntry&) { ++calls; }, Ref<Object>(owner.get()));
    state.SetAnimation(0, "dodge", true);
    Play(state, 24);
    EXPECT_EQ(calls, 1);
    owner.reset();
    Play(state, 24);
    EXPECT_EQ(calls, 1);
    // Play removes its own listener, so a count of 0 shows that the owned one was dropped and not
    // just skipped.
    EXPECT_EQ(state.ListenerCount(), 0u);
}

TEST(AnimationStateTest, UnknownAnimationOrTrackLeavesTheTrack) {
    AnimationState state(Figure());
    state.SetAnimation(1, "idle", true);
    EXPECT_EQ(state.SetAnimation(1, "jump", false), nullptr);
    EXPECT_EQ(state.SetAnimation(-1, "idle", false), nullptr);
    // Tracks end at kMaxTracks - 1, so kMaxTracks itself is refused with a null return.
    EXPECT_EQ(state.SetAnimation(AnimationState::kMaxTracks, "idle", false), nullptr);
    EXPECT_EQ(state.GetCurrent(1)->animationName(), "idle");
}

TEST(AnimationStateTest, ApplyPosesFromTheSetupPoseUp) {
    auto data = Figure();
    AnimationState state(data);
    Skeleton s(data);
    std::vector<TrackEntry> due;
    std::vector<PosedAttachment> draw;

    state.SetAnimation(0, "idle", true);
    state.SetAnimation(1, "attack", false);
    state.Update(0.25f, due);
    state.Apply(s);
    EXPECT_FLOAT_EQ(s.bones()[1].y, 0.55f) << "idle's translate, halfway to its key";
    EXPECT_FLOAT_EQ(s.bones()[2].rotation, 90) << "attack's rotate at its key";
    s.CollectDrawList(draw);
    // The arm bone is at (0.3, 0.55) and turned by 90 degrees, so the fist's offset of 0.1 along
    // the bone's x points up: 0.55 + 0.1 = 0.65.
    Vector2 fist = draw[1].transform.Apply({0, 0});
    EXPECT_NEAR(fist.x, 0.3f, 1e-5);
    EXPECT_NEAR(fist.y, 0.65f, 1e-5);

    state.Update(0.2f, due);  // attack at 0.45: its attachment key hides the fist
    state.Apply(s);
    // The same vector is passed again and shrinks from two items to one, so CollectDrawList
    // replaces what it held.
    s.CollectDrawList(draw);
    EXPECT_EQ(draw.size(), 1u);

    state.ClearTracks();
    state.SetAnimation(0, "fade", false);
    state.Update(0.3f, due);
    state.Apply(s);
    s.CollectDrawList(draw);
    ASSERT_EQ(draw.size(), 2u) << "the fist is back: nothing keyed outlives its entry";
    // Matches an even fall from 1 to 0 over the 0.4 s of fade: 1 - 0.3 / 0.4 = 0.25.
    EXPECT_NEAR(draw[0].color.a, 0.25f, 1e-5);
    EXPECT_FLOAT_EQ(s.bones()[2].rotation, 0);
}

}  // namespace
}  // namespace engine
