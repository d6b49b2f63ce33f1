/*
 * Checks tweens by starting them on a manager, running a counted number of engine frames and
 * comparing the values reached. Chained calls set easing, delay, loops and callbacks before the
 * first frame; after that the engine's frames drive the tween, unless a test ends it early by
 * completing it, killing it or destroying its target. The fixture's clock steps 0.25 s a frame, so
 * many expected values can be compared exactly, and the tweeny library supplies the reference
 * curves. The rest is about endings: who gets called, how often, and what may still be reached
 * through an old handle.
 */
#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <string>
#include <vector>

#include <tweeny/easing.h>

#include "engine/core/Transform.h"
#include "engine/log/Log.h"
#include "engine/loop/Engine.h"
#include "engine/tween/TweenManager.h"

namespace engine {
namespace {

// A component with a colour, as images and texts will be.
struct Tint : Component, ColorTarget {
    Color color{};
    const char* TypeName() const override { return "Tint"; }
    bool WantsUpdate() const override { return false; }
    Color GetColor() const override { return color; }
    void SetColor(Color c) override { color = c; }
};

// Quarter-second frames keep the sampled times exact in float.
class TweenTest : public ::testing::Test {
protected:
    // Declared before the manager, which is built on it, and so destroyed after it. The references
    // below point into this engine's scene.
    Engine engine{std::make_unique<FixedClock>(0.25)};
    TweenManager tweens{engine};
    GameObject& object = engine.scene().CreateGameObject("A");
    Transform& t = object.transform();

    // Four frames make one second, so a tween of 0.5 s ends on its second frame.
    void Frames(int n) { engine.Run(n); }
};

struct EaseCase {
    const char* name;  // empty: the default easing
    // Takes progress from 0 to 1, then the start and end values, in the order of tweeny's own
    // run().
    std::function<float(float, float, float)> tweeny;
};

TEST_F(TweenTest, LocalMoveFollowsTweenysCurveAndEndsExactly) {
    const std::vector<EaseCase> cases = {
        {"", [](float p, float a, float b) { return tweeny::easing::quadraticOut.run(p, a, b); }},
        {"Linear", [](float p, float a, float b) { return tweeny::easing::linear.run(p, a, b); }},
        {"InQuad",
         [](float p, float a, float b) { return tweeny::easing::quadraticIn.run(p, a, b); }},
        {"InOutQuad",
         [](float p, float a, float b) { return tweeny::easing::quadraticInOut.run(p, a, b); }},
        {"OutCubic",
         [](float p, float a, float b) { return tweeny::easing::cubicOut.run(p, a, b); }},
        {"InOutSine",
         [](float p, float a, float b) { return tweeny::easing::sinusoidalInOut.run(p, a, b); }},
        {"OutBack", [](float p, float a, float b) { return tweeny::easing::backOut.run(p, a, b); }},
        {"OutBounce",
         [](float p, float a, float b) { return tweeny::easing::bounceOut.run(p, a, b); }},
    };
    // 10.3 has no exact float form, so start + (end - start) may round to a neighbour of it. The
    // equality check after the last frame therefore asks for the end value itself, not a computed
    // one.
    const Vector3 from{2, -1, 0.5f}, to{10.3f, 4, -1080};
    for (const EaseCase& c : cases) {
        SCOPED_TRACE(c.name);
        t.SetLocalPosition(from);
        Tween tween = tweens.LocalMove(t, to, 1.0f);
        // With an empty name SetEase is not called at all, so the first case measures the default
        // easing against tweeny's quadraticOut.
        if (*c.name) {
            tween.SetEase(c.name);
        }
        for (float p : {0.25f, 0.5f, 0.75f}) {
            Frames(1);
            Vector3 v = t.localPosition();
            EXPECT_NEAR(v.x, c.tweeny(p, from.x, to.x), 1e-4f) << "at " << p;
            EXPECT_NEAR(v.y, c.tweeny(p, from.y, to.y), 1e-4f) << "at " << p;
            // Looser than the other two axes because z runs to -1080, where neighbouring floats
            // are already about 1e-4 apart.
            EXPECT_NEAR(v.z, c.tweeny(p, from.z, to.z), 1e-2f) << "at " << p;
        }
        Frames(1);
        EXPECT_EQ(t.localPosition(), to);
        EXPECT_FALSE(tween.IsActive());
    }
}

TEST_F(TweenTest, EndValueIsExactWhenFramesDoNotDivideTheDuration) {
    Engine e;  // 1/60 s frames: their sum never lands on 0.1 exactly
    TweenManager m{e};
    Transform& u = e.scene().CreateGameObject("U").transform();
    // Elastic and back easings swing past their target, so a value left over from the last sample
    // before the end would show up as a wrong final position.
    m.LocalMove(u, {0.3f, -1.7f, 0.1f}, 0.1f).SetEase(Ease::OutElastic);
    m.Scale(u, {0.9f, 0.9f, 1}, 0.1f).SetEase(Ease::InOutBack);
    // Ten frames are about 0.167 s, enough to pass the 0.1 s duration and not just approach it.
    e.Run(10);
    EXPECT_EQ(u.localPosition(), (Vector3{0.3f, -1.7f, 0.1f}));
    EXPECT_EQ(u.localScale(), (Vector3{0.9f, 0.9f, 1}));
    EXPECT_EQ(m.ActiveCount(), 0);
}

TEST_F(TweenTest, BounceInScalesFromANonZeroStart) {
    // tweeny's own bounce-in is only right from 0; ours must start at the start value.
    t.SetLocalPosition({10, 0, 0});
    tweens.LocalMoveX(t, 20, 4.0f).SetEase("InBounce");
    Frames(1);
    // One frame of 0.25 s out of 4 s is a progress of 0.0625. The reference is evaluated from 0 to
    // 1, where tweeny is right, and then scaled by hand to the range 10 to 20.
    float p = 0.25f / 4;
    EXPECT_NEAR(t.localPosition().x, 10 + 10 * tweeny::easing::bounceIn.run(p, 0.0f, 1.0f), 1e-4f);
    EXPECT_GT(t.localPosition().x, 9.5f);
}

TEST_F(TweenTest, WorldMoveReachesTheWorldTargetUnderAScaledParent) {
    Transform& parent = engine.scene().CreateGameObject("P").transform();
    parent.SetLocalPosition({5, 1, 0});
    parent.SetLocalScale({2, 2, 1});
    t.SetParent(&parent, false);
    // World x goes from 5 to 9, so 7 is expected half way. Under the parent's offset 5 and scale 2
    // that is local 0 to 2; writing 9 as a local value would end at 5 + 2 * 9 = 23 instead.
    tweens.Move(t, {9, -3, 0}, 0.5f).SetEase(Ease::Linear);
    Frames(1);
    EXPECT_NEAR(t.position().x, 5 + (9 - 5) * 0.5f, 1e-4f);
    Frames(1);
    EXPECT_NEAR(t.position().x, 9, 1e-5f);
    EXPECT_NEAR(t.position().y, -3, 1e-5f);
}

// Each tween may write only its own axis. After one frame x is a quarter of 4 and y is half of -8,
// and z keeps its 7 throughout; a tween writing back a whole stored position would undo the
// other's progress.
TEST_F(TweenTest, LocalXAndYTweensRunSideBySide) {
    t.SetLocalPosition({0, 0, 7});
    tweens.LocalMoveX(t, 4, 1.0f).SetEase(Ease::Linear);
    tweens.LocalMoveY(t, -8, 0.5f).SetEase(Ease::Linear);
    Frames(1);
    EXPECT_EQ(t.localPosition(), (Vector3{1, -4, 7}));
    Frames(3);
    EXPECT_EQ(t.localPosition(), (Vector3{4, -8, 7}));
}

TEST_F(TweenTest, DelayedTweenStartsFromWhereEarlierTweensLeftTheValue) {
    // A banner slides in, waits, then slides out.
    t.SetLocalPosition({1080, 312, 0});
    int hidden = 0;
    tweens.LocalMoveX(t, 0, 0.5f).SetEase("OutSine");
    // Created while x is still 1080 but expected to slide from 0, so the start value has to be
    // read when the delay runs out, not when the tween is made.
    tweens.LocalMoveX(t, -1080, 0.5f).SetEase("OutSine").SetDelay(2).OnComplete([&] { ++hidden; });
    Frames(4);  // 1 s
    EXPECT_EQ(t.localPosition().x, 0);
    Frames(4);  // 2 s: the delay has just run out
    EXPECT_EQ(t.localPosition().x, 0);
    // At 2.25 s the tween is 0.25 s into its 0.5 s, hence the progress of 0.5 in the reference.
    Frames(1);
    EXPECT_NEAR(t.localPosition().x, tweeny::easing::sinusoidalOut.run(0.5f, 0.0f, -1080.0f),
                1e-3f);
    EXPECT_EQ(hidden, 0);
    Frames(1);
    EXPECT_EQ(t.localPosition().x, -1080);
    EXPECT_EQ(t.localPosition().y, 312);
    EXPECT_EQ(hidden, 1);
    Frames(4);
    EXPECT_EQ(hidden, 1);
}

TEST_F(TweenTest, TimePastTheDelayCountsTowardsTheTween) {
    tweens.LocalMoveX(t, 1, 1.0f).SetEase(Ease::Linear).SetDelay(0.1f);
    // The frame lasts 0.25 s and the delay uses up 0.1 s of it; the remaining 0.15 s already moves
    // the value to 0.15.
    Frames(1);
    EXPECT_NEAR(t.localPosition().x, 0.15f, 1e-6f);
}

TEST_F(TweenTest, OnCompleteRunsOnceAndTheTweenEnds) {
    int calls = 0;
    Tween tween = tweens.Scale(t, {2, 2, 1}, 0.5f).OnComplete([&] { ++calls; });
    Frames(1);
    EXPECT_EQ(calls, 0);
    EXPECT_TRUE(tween.IsActive());
    Frames(6);
    EXPECT_EQ(calls, 1);
    EXPECT_FALSE(tween.IsActive());
    EXPECT_EQ(tweens.ActiveCount(), 0);
    // Completing by the id of a tween that has ended finds nothing, and must not run the callback
    // a second time.
    EXPECT_FALSE(tweens.Complete(tween.Id()));
    EXPECT_EQ(calls, 1);
}

// Ended tweens' places are reused: what their callbacks held goes when they end, an old
// handle does not reach the tween now in its place, and the newcomer runs as a fresh one.
TEST_F(TweenTest, AnEndedTweensPlaceIsReusedCleanly) {
    auto held = std::make_shared<float>(0);
    Tween first = tweens.Float(0, 4, 0.5f, [held](float v) { *held = v; });
    Tween other = tweens.Float(0, 4, 0.5f, [held](float v) { *held = v; });
    Frames(3);
    EXPECT_EQ(*held, 4);
    // This tween is killed before any frame has run, so its setter has to be let go by the kill
    // itself and not by a later update.
    EXPECT_TRUE(tweens.Kill(tweens.Float(0, 1, 9, [held](float) {}).Id()));
    // Each setter holds a copy of the pointer; a count of 1 means only the test's own is left.
    EXPECT_EQ(held.use_count(), 1) << "the ended tweens still hold their setters";

    std::vector<float> seen;
    Tween next =
        tweens.Float(0, 1, 0.5f, [&](float v) { seen.push_back(v); }).SetEase(Ease::Linear);
    EXPECT_FALSE(first.IsActive());
    // The old ids must fail even though a new tween may now occupy their place; otherwise a kept
    // handle would end a tween it never started.
    EXPECT_FALSE(tweens.Kill(first.Id()));
    EXPECT_FALSE(tweens.Complete(other.Id()));
    EXPECT_TRUE(next.IsActive());
    EXPECT_EQ(tweens.ActiveCount(), 1);
    Frames(2);
    // Half, then all of the way: the newcomer starts at zero elapsed time and takes over nothing
    // from the tween that was there before.
    EXPECT_EQ(seen, (std::vector<float>{0.5f, 1.0f}));
    EXPECT_FALSE(next.IsActive());
}

TEST_F(TweenTest, TweenStartedInACallbackBeginsNextFrame) {
    Tween second;
    tweens.LocalMoveY(t, 1, 0.5f).OnComplete([&] {
        // Starts a tween while the manager is in the middle of its update. It must not be advanced
        // in that same frame, so x is still 0 after frame 2 and reaches 5 only after frame 3.
        second = tweens.LocalMoveX(t, 10, 0.5f).SetEase(Ease::Linear);
    });
    Frames(2);
    ASSERT_TRUE(second.IsActive());
    EXPECT_EQ(t.localPosition().x, 0);
    Frames(1);
    EXPECT_EQ(t.localPosition().x, 5);
    Frames(1);
    EXPECT_EQ(t.localPosition().x, 10);
}

TEST_F(TweenTest, CompleteAndKill) {
    struct Case {
        const char* what;
        std::function<bool(TweenManager&, TweenId)> end;
        float x;  // where the value is left
        int calls;
    };
    // One frame brings x to a quarter of 8. A kill leaves it at 2 without a callback; completing
    // jumps to 8, and the false argument holds back only the callback.
    const std::vector<Case> cases = {
        {"complete", [](TweenManager& m, TweenId id) { return m.Complete(id); }, 8, 1},
        {"complete silently", [](TweenManager& m, TweenId id) { return m.Complete(id, false); }, 8,
         0},
        {"kill", [](TweenManager& m, TweenId id) { return m.Kill(id); }, 2, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        t.SetLocalPosition({0, 0, 0});
        int calls = 0;
        Tween tween =
            tweens.LocalMoveX(t, 8, 1.0f).SetEase(Ease::Linear).OnComplete([&] { ++calls; });
        Frames(1);
        EXPECT_TRUE(c.end(tweens, tween.Id()));
        EXPECT_FALSE(c.end(tweens, tween.Id())) << "a second end finds nothing";
        // Two seconds, twice the duration, would expose a tween that kept running after its end.
        Frames(8);
        EXPECT_EQ(t.localPosition().x, c.x);
        EXPECT_EQ(calls, c.calls);
    }
}

TEST_F(TweenTest, CompletingADelayedTweenJumpsToItsEnd) {
    t.SetLocalScale({0.01f, 0.01f, 0.01f});
    Tween tween = tweens.Scale(t, {1.5f, 1.5f, 1}, 0.2f).SetDelay(1);
    // No frame has run and the delay is still pending, so the tween has to jump to its end without
    // ever having started.
    EXPECT_TRUE(tweens.Complete(tween.Id()));
    EXPECT_EQ(t.localScale(), (Vector3{1.5f, 1.5f, 1}));
}

TEST_F(TweenTest, KillTargetEndsOnlyThatTargetsTweens) {
    Transform& other = engine.scene().CreateGameObject("B").transform();
    for (bool complete : {false, true}) {
        SCOPED_TRACE(complete ? "complete" : "kill");
        t.SetLocalPosition({0, 0, 0});
        t.SetLocalScale({1, 1, 1});
        other.SetLocalPosition({0, 0, 0});
        int calls = 0;
        tweens.LocalMove(t, {4, 4, 0}, 1.0f).OnComplete([&] { ++calls; });
        tweens.Scale(t, {3, 3, 3}, 1.0f).SetDelay(0.5f).OnComplete([&] { ++calls; });
        Tween others = tweens.LocalMoveX(other, 2, 1.0f);
        Frames(1);
        Vector3 before = t.localPosition();

        // The count of 2 includes the scale tween, which is still in its 0.5 s delay after one
        // frame of 0.25 s. Completing therefore brings it to 3 as well, while killing leaves the
        // scale at 1.
        EXPECT_EQ(tweens.KillTarget(t, complete), 2);
        EXPECT_EQ(tweens.ActiveCount(t), 0);
        EXPECT_TRUE(others.IsActive());
        EXPECT_EQ(t.localPosition(), (complete ? Vector3{4, 4, 0} : before));
        EXPECT_EQ(t.localScale(), (complete ? Vector3{3, 3, 3} : Vector3{1, 1, 1}));
        EXPECT_EQ(calls, complete ? 2 : 0);
        // Also lets the other target's tween finish, so no tween is carried into the next round of
        // the loop.
        Frames(8);
        EXPECT_EQ(calls, complete ? 2 : 0);
        EXPECT_EQ(other.localPosition().x, 2);
    }
}

TEST_F(TweenTest, KillTargetKeepsTweensItsCallbacksStart) {
    // A chain: completing one step starts the next on the same target.
    tweens.Scale(t, {1, 1, 1}, 0.2f).OnComplete([&] { tweens.LocalMoveY(t, 400, 1.0f); });
    // Answers 1 and not 2: the move started by the callback has the same target, but it is not
    // part of what this call ends.
    EXPECT_EQ(tweens.KillTarget(t, true), 1);
    EXPECT_EQ(tweens.ActiveCount(t), 1);
    Frames(4);
    EXPECT_EQ(t.localPosition().y, 400);
}

TEST_F(TweenTest, DestroyedTargetKillsItsTweensSilently) {
    struct Case {
        const char* what;
        std::function<void(Scene&, GameObject&)> destroy;
    };
    const std::vector<Case> cases = {
        {"immediately", [](Scene& s, GameObject& o) { s.DestroyImmediate(o); }},
        {"at end of frame", [](Scene& s, GameObject& o) { s.Destroy(o); }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        GameObject& doomed = engine.scene().CreateGameObject("Doomed");
        Tint& tint = doomed.AddComponent<Tint>();
        int calls = 0;
        tweens.LocalMove(doomed.transform(), {1, 1, 1}, 1.0f).OnComplete([&] { ++calls; });
        tweens.Fade(tint, 0, 1.0f).OnComplete([&] { ++calls; });
        // A float tween has only a setter, with no target of its own; the reference passed last
        // ties it to the component, so it dies with it like the other two.
        tweens
            .Float(
                0, 1, 1.0f, [](float) {}, Ref<Object>(tint))
            .OnComplete([&] { ++calls; });
        Frames(1);
        c.destroy(engine.scene(), doomed);
        Frames(8);
        EXPECT_EQ(calls, 0);
        EXPECT_EQ(tweens.ActiveCount(), 0);
    }
}

TEST_F(TweenTest, CallbackDestroyingTheTargetStopsItsOtherTweens) {
    // A floating text destroys itself when its rise completes, while a scale tween on it
    // still runs.
    GameObject& text = engine.scene().CreateGameObject("Float");
    int shrinkDone = 0;
    // The object goes away during the manager's own update, so the scale tween on it must be
    // dropped without touching the destroyed transform. Left alone, it would have completed on
    // frame 4.
    tweens.LocalMoveY(text.transform(), 4, 0.5f).OnComplete([&] {
        engine.scene().DestroyImmediate(text);
    });
    tweens.Scale(text.transform(), {0, 0, 1}, 1.0f).OnComplete([&] { ++shrinkDone; });
    Frames(8);
    EXPECT_EQ(shrinkDone, 0);
    EXPECT_EQ(tweens.ActiveCount(), 0);
}

TEST_F(TweenTest, CallbackIsSkippedWhenItsOwnerIsGone) {
    GameObject& ownerObject = engine.scene().CreateGameObject("Owner");
    Tint& owner = ownerObject.AddComponent<Tint>();
    int calls = 0;
    // The second argument names an owner for the callback, separate from the tween's target. Once
    // that owner is destroyed, only the call is dropped.
    tweens.LocalMoveX(t, 3, 0.5f).OnComplete([&] { ++calls; }, Ref<Object>(owner));
    Frames(1);
    engine.scene().DestroyImmediate(owner);
    Frames(4);
    EXPECT_EQ(t.localPosition().x, 3) << "the target lives, so the tween still ends";
    EXPECT_EQ(calls, 0);
}

TEST_F(TweenTest, ScaledAndUnscaledTime) {
    Transform& u = engine.scene().CreateGameObject("U").transform();
    tweens.LocalMoveX(t, 1, 1.0f).SetEase(Ease::Linear);
    tweens.LocalMoveX(u, 1, 1.0f).SetEase(Ease::Linear).SetUnscaledTime();
    // Two frames are 0.5 s of real time but 0.25 s of scaled time. With the scale at 0 the first
    // tween stands still, while the unscaled one goes on to its end.
    engine.time().timeScale = 0.5f;
    Frames(2);
    EXPECT_EQ(t.localPosition().x, 0.25f);
    EXPECT_EQ(u.localPosition().x, 0.5f);
    engine.time().timeScale = 0;
    Frames(2);
    EXPECT_EQ(t.localPosition().x, 0.25f);
    EXPECT_EQ(u.localPosition().x, 1);
}

TEST_F(TweenTest, ColourAndAlpha) {
    Tint& tint = object.AddComponent<Tint>();
    tint.color = {1, 1, 1, 1};
    tweens.ColorTo(tint, {0, 0.5f, 0, 0}, 1.0f).SetEase(Ease::Linear);
    // Half way: red from 1 to 0 gives 0.5, green from 1 to 0.5 gives 0.75, and alpha from 1 to 0
    // gives 0.5.
    Frames(2);
    EXPECT_EQ(tint.color, (Color{0.5f, 0.75f, 0.5f, 0.5f}));
    Frames(2);
    EXPECT_EQ(tint.color, (Color{0, 0.5f, 0, 0}));

    // A fade leaves the colour channels to whoever sets them.
    tweens.Fade(tint, 1, 0.5f).SetEase(Ease::Linear);
    Frames(1);
    // Changed in the middle of the fade, and still 0.2 at the end: the fade has to put its alpha
    // into the current colour rather than into one remembered from its start.
    tint.color.r = 0.2f;
    Frames(1);
    EXPECT_EQ(tint.color, (Color{0.2f, 0.5f, 0, 1}));
}

TEST_F(TweenTest, ColourTargetThatIsNotAnObjectIsRefused) {
    struct Loose : ColorTarget {
        Color GetColor() const override { return {}; }
        void SetColor(Color) override {}
    } loose;
    CapturedLog log;
    // A refused tween still returns a handle, so the chained calls on it must be harmless; no
    // active tween comes of them.
    Tween tween = tweens.ColorTo(loose, {}, 1.0f).SetEase(Ease::Linear).OnComplete([] {});
    EXPECT_FALSE(tween.IsActive());
    EXPECT_EQ(tweens.ActiveCount(), 0);
    EXPECT_TRUE(log.Contains(LogLevel::Error, "not an engine object"));
}

TEST_F(TweenTest, FloatTweenCallsItsSetter) {
    std::vector<float> seen;
    tweens.Float(-2, 2, 1.0f, [&](float v) { seen.push_back(v); }).SetEase(Ease::Linear);
    // Six frames but only four calls: the setter is not given the start value -2, and it is not
    // called again once 2 has been reached.
    Frames(6);
    EXPECT_EQ(seen, (std::vector<float>{-1, 0, 1, 2}));
}

TEST_F(TweenTest, Loops) {
    struct Case {
        int loops;
        LoopType type;
        // The value 0.25 s into the second round: a restart is again on its way up from 0, at 2.5,
        // and a yoyo is on its way back from 10, at 7.5.
        float atOneAndAQuarter;
        // A yoyo with an even number of loops finishes back at its start, and one with an odd
        // number finishes at its target.
        float end;
    };
    const std::vector<Case> cases = {
        {2, LoopType::Restart, 2.5f, 10},
        {2, LoopType::Yoyo, 7.5f, 0},
        {3, LoopType::Yoyo, 7.5f, 10},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.loops);
        t.SetLocalPosition({0, 0, 0});
        int calls = 0;
        tweens.LocalMoveX(t, 10, 1.0f)
            .SetEase(Ease::Linear)
            .SetLoops(c.loops, c.type)
            .OnComplete([&] { ++calls; });
        Frames(5);
        EXPECT_EQ(t.localPosition().x, c.atOneAndAQuarter);
        EXPECT_EQ(calls, 0);
        // Makes 13 frames or 3.25 s in all, past the end of the longest case; the callback runs
        // once for the whole tween and not once per loop.
        Frames(8);
        EXPECT_EQ(t.localPosition().x, c.end);
        EXPECT_EQ(calls, 1);
    }

    // A count of -1 loops without end: 10 s are twenty rounds and it is still active. Completing
    // it has no last round to go to, so it simply takes the target value.
    Tween forever = tweens.LocalMoveY(t, 1, 0.5f).SetLoops(-1);
    Frames(40);
    EXPECT_TRUE(forever.IsActive());
    EXPECT_TRUE(tweens.Complete(forever.Id()));
    EXPECT_EQ(t.localPosition().y, 1);
}

TEST_F(TweenTest, UnknownEaseNameIsLoggedAndTheEasingKept) {
    CapturedLog log;
    t.SetLocalPosition({0, 0, 0});
    // Names are matched with their capitals, so "outquad" is unknown and Linear stays. The 0.5
    // half way proves it, as OutQuad would be at 0.75 there.
    tweens.LocalMoveX(t, 1, 1.0f).SetEase("Linear").SetEase("outquad");
    EXPECT_TRUE(log.Contains(LogLevel::Warning, "outquad"));
    Frames(2);
    EXPECT_EQ(t.localPosition().x, 0.5f);
}

TEST(EaseTest, EveryNameRoundTrips) {
    // Relies on the easings being numbered without gaps from 0 up to InOutBounce; one added after
    // it would not be visited by this loop.
    for (int i = 0; i <= static_cast<int>(Ease::InOutBounce); ++i) {
        Ease ease = static_cast<Ease>(i);
        EXPECT_EQ(EaseFromName(EaseName(ease)), ease) << EaseName(ease);
    }
    EXPECT_EQ(EaseFromName("OutBack"), Ease::OutBack);
    EXPECT_FALSE(EaseFromName("Unset").has_value());
    EXPECT_EQ(kDefaultEase, Ease::OutQuad);
}

}  // namespace
}  // namespace engine
