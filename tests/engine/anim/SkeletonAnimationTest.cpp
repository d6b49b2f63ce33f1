/*
 * Runs skeleton animations through a real engine, with physics and a small figure read from disk,
 * and checks timing, listener order, attack colliders and drawing. Each test sets animations on a
 * component, advances the engine by whole frames and then looks at track times, collider states or
 * counted events. A frame is 1/60 s, so the 0.4 s dodge completes in frame 24 and the 0.5 s attack
 * in frame 30. The animation source is a callback from name to text, set before any skeleton is
 * built, because building asks it for the data.
 */
#include "engine/anim/SkeletonAnimation.h"

#include <gtest/gtest.h>

#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "engine/anim/AnimationSystem.h"
#include "engine/loop/Engine.h"
#include "engine/physics/Collider2D.h"
#include "engine/physics/PhysicsWorld.h"
#include "engine/physics/TriggerListener.h"

namespace engine {
namespace {

// LUAGAME_SOURCE_DIR makes the path independent of the folder the tests run in. A file that cannot
// be opened gives an empty text, not an error at this point.
std::string FigureText() {
    std::ifstream in(std::string(LUAGAME_SOURCE_DIR) + "/tests/engine/anim/data/figure.json");
    std::ostringstream text;
    text << in.rdbuf();
    return text.str();
}

// It is a component as well as a listener so that it can sit on the same object as the collider
// whose trigger events it counts.
struct Hits : Component, TriggerListener {
    int enters = 0, exits = 0;
    const char* TypeName() const override { return "Hits"; }
    void OnTriggerEnter2D(Collider2D&) override { ++enters; }
    void OnTriggerExit2D(Collider2D&) override { ++exits; }
};

class SkeletonAnimationTest : public ::testing::Test {
protected:
    // Only the name "figure" has data; any other name fails, which is how tests get a skeleton
    // whose file is missing.
    SkeletonAnimationTest() {
        animation.SetSource([](const std::string& name) {
            return name == "figure" ? Outcome<std::string>::Ok(FigureText())
                                    : Outcome<std::string>::Fail("no such file");
        });
    }

    // A figure with an attack area one unit in front of it (the art faces left).
    SkeletonAnimation& Figure(const std::string& name = "hero") {
        // The child and its collider are in place before Initialize runs. The explicit Initialize
        // lets a test use state() straight away, without running a frame first.
        GameObject& o = engine.scene().CreateGameObject(name);
        GameObject& area = engine.scene().CreateGameObject("AttackArea", &o);
        area.transform().SetLocalPosition({-1, 0, 0});
        area.AddComponent<BoxCollider2D>().size = {0.5f, 0.5f};
        auto& s = o.AddComponent<SkeletonAnimation>();
        s.skeletonData = "figure";
        s.Initialize();
        return s;
    }
    // Works only on a skeleton made by Figure: the child and its collider are used without a null
    // check.
    Collider2D& Area(SkeletonAnimation& s) {
        return *s.transform().Find("AttackArea")->gameObject().GetComponent<Collider2D>();
    }
    // Frames until the next complete of `s`, or -1 within `limit`.
    int FramesToComplete(SkeletonAnimation& s, int limit = 200) {
        // The listener refers to this local counter, so it is removed on both ways out; left in
        // place, a later complete would write to a dead variable. Frames are counted from 1, so a
        // complete in the very first frame returns 1.
        int fired = 0;
        auto id = s.state()->AddCompleteListener([&](const TrackEntry&) { ++fired; });
        for (int f = 1; f <= limit; ++f) {
            engine.Frame();
            if (fired) {
                s.state()->RemoveCompleteListener(id);
                return f;
            }
        }
        s.state()->RemoveCompleteListener(id);
        return -1;
    }

    // The engine is declared first because the other two are built from it; being destroyed in
    // reverse order, they also go before it.
    Engine engine;
    PhysicsWorld physics{engine};
    AnimationSystem animation{engine};
};

TEST_F(SkeletonAnimationTest, PreloadReadsEveryNamedSkeletonBelowTheRootOnce) {
    std::vector<std::string> reads;
    // Replaces the source of the fixture with one that also records every name asked for, in
    // order.
    animation.SetSource([&reads](const std::string& name) {
        reads.push_back(name);
        return name == "figure" ? Outcome<std::string>::Ok(FigureText())
                                : Outcome<std::string>::Fail("no such file");
    });
    // An inactive template two levels down, a second copy of the same data, one whose
    // file is missing, and one with no name yet.
    GameObject& root = engine.scene().CreateGameObject("root");
    GameObject& group = engine.scene().CreateGameObject("group", &root, false);
    GameObject& deep = engine.scene().CreateGameObject("deep", &group, false);
    deep.AddComponent<SkeletonAnimation>().skeletonData = "figure";
    group.AddComponent<SkeletonAnimation>().skeletonData = "figure";
    root.AddComponent<SkeletonAnimation>().skeletonData = "missing";
    engine.scene().CreateGameObject("unnamed", &root).AddComponent<SkeletonAnimation>();

    animation.Preload(root);
    // The root's own name comes before those of its children, "figure" is read once though two
    // objects name it, and the component without a name causes no read.
    EXPECT_EQ(reads, (std::vector<std::string>{"missing", "figure"}));
    // Nothing was built: the skeletons still wake as before, from the kept data.
    auto* woken = deep.GetComponent<SkeletonAnimation>();
    group.SetActive(true);
    ASSERT_NE(woken->skeleton(), nullptr);
    EXPECT_EQ(woken->skeleton()->data().name, "figure");
    EXPECT_EQ(root.GetComponent<SkeletonAnimation>()->skeleton(), nullptr);
    // Still the two reads of the preload: building from "figure" used the kept data, and asking
    // for the skeleton of "missing" did not try the file again.
    EXPECT_EQ(reads.size(), 2u);
}

TEST_F(SkeletonAnimationTest, BuiltFromTheNamedDataWithItsFirstAnimation) {
    // Created inactive so that all the fields are set before activation builds the skeleton from
    // them.
    GameObject& o = engine.scene().CreateGameObject("o", nullptr, false);
    auto& s = o.AddComponent<SkeletonAnimation>();
    s.skeletonData = "figure";
    s.animationName = "idle";
    s.loop = true;
    s.initialSkin = "Green";
    s.initialFlipX = true;
    EXPECT_FALSE(s.valid()) << "an inactive template builds nothing";
    o.SetActive(true);
    ASSERT_TRUE(s.valid());
    EXPECT_EQ(s.state()->GetCurrent(0)->animationName(), "idle");
    EXPECT_EQ(s.skeleton()->skinName(), "Green");
    EXPECT_TRUE(s.flipX());
    EXPECT_EQ(animation.ActiveCount(), 1u);

    GameObject& bad = engine.scene().CreateGameObject("bad");
    auto& missing = bad.AddComponent<SkeletonAnimation>();
    missing.skeletonData = "nope";
    // Data that cannot be found leaves the component without a state, and setting an animation on
    // it returns null instead of failing harder.
    EXPECT_EQ(missing.state(), nullptr);
    EXPECT_EQ(missing.SetAnimation(1, "idle", false), nullptr);
}

TEST_F(SkeletonAnimationTest, CompletesComeAfterEveryAdvanceOfThePhase) {
    // Two skeletons complete in one frame; the first one's listener sees the second
    // already advanced (every advance runs before any complete is fired).
    auto& a = Figure("a");
    auto& b = Figure("b");
    a.SetAnimation(1, "dodge", false);
    b.SetAnimation(1, "dodge", false);
    // Starts at a value no track time can have, so a listener that is never called fails the check
    // below.
    double seen = -1;
    a.state()->AddCompleteListener(
        [&](const TrackEntry&) { seen = b.state()->GetCurrent(1)->trackTime; });
    EXPECT_EQ(FramesToComplete(a), 24);
    // 24 frames of 1/60 s are 0.4 s. Had b been advanced only after a's complete, the listener
    // would have seen 23 frames, about 0.383 s.
    EXPECT_NEAR(seen, 0.4, 1e-6);
}

TEST_F(SkeletonAnimationTest, AnimationSetByAListenerStartsNextFrameAndIsShownAtOnce) {
    auto& s = Figure();
    s.SetAnimation(1, "dodge", false);
    s.state()->AddCompleteListener([&](const TrackEntry& e) {
        // The attack's own complete reaches this listener too; without the test on the name it
        // would start the attack over again.
        if (e.animationName() == "dodge") {
            s.SetAnimation(1, "attack", false);
        }
    });
    EXPECT_EQ(FramesToComplete(s), 24);
    EXPECT_EQ(s.state()->GetCurrent(1)->trackTime, 0);
    EXPECT_EQ(s.skeleton()->slots()[1].attachment->name, "fist") << "re-posed at 0";
    // An attack that had already advanced in the frame it was set would complete one frame sooner,
    // after 29.
    EXPECT_EQ(FramesToComplete(s), 30) << "then the whole 0.5 s";
}

TEST_F(SkeletonAnimationTest, InactiveOrDisabledSkeletonsStandStill) {
    auto& s = Figure();
    s.SetAnimation(1, "dodge", false);
    s.SetEnabled(false);
    // 30 frames are more than the 24 a dodge needs, so a skeleton that kept moving would show it.
    engine.Run(30);
    EXPECT_EQ(s.state()->GetCurrent(1)->trackTime, 0);
    EXPECT_EQ(animation.ActiveCount(), 0u);
    s.SetEnabled(true);
    s.timeScale = 2;  // the body's own speed, as a dodge plays
    // 0.4 s at double speed takes 0.2 s, which is 12 frames. It also shows that the track resumes
    // from 0, where it stood while disabled.
    EXPECT_EQ(FramesToComplete(s), 12);
}

TEST_F(SkeletonAnimationTest, ListenerDestroyingSkeletonsMidPassIsSafe) {
    auto& a = Figure("a");
    auto& b = Figure("b");
    a.SetAnimation(1, "dodge", false);
    b.SetAnimation(1, "dodge", false);
    // The id is kept instead of a pointer because the object may be gone when the listener runs.
    // Resolving a dead id must give null, which the cast passes on.
    ObjectId bId = b.Id();
    int heard = 0;
    a.state()->AddCompleteListener([&](const TrackEntry&) {
        ++heard;
        // Destroys the object whose listener is running at this moment, so the pass must not touch
        // that skeleton again after the call.
        engine.scene().DestroyImmediate(a.gameObject());
        if (auto* other = dynamic_cast<SkeletonAnimation*>(ObjectTable::Resolve(bId))) {
            engine.scene().DestroyImmediate(other->gameObject());
        }
    });
    b.state()->AddCompleteListener([&](const TrackEntry&) { ++heard; });
    // Both dodges end in frame 24; the six frames after it show that later passes also cope with
    // the destroyed skeletons.
    engine.Run(30);
    EXPECT_EQ(heard, 1) << "b was destroyed before its complete was fired";
    EXPECT_EQ(animation.ActiveCount(), 0u);
}

TEST_F(SkeletonAnimationTest, ColliderWindowOpensOnlyInItsTimeAndEachSwingHitsAgain) {
    auto& hero = Figure();
    GameObject& fox = engine.scene().CreateGameObject("fox");
    // 0.2 from the centre of the attack area, whose half width is 0.25, so the two overlap
    // whenever the area is open.
    fox.transform().SetLocalPosition({-1.2f, 0, 0});
    fox.AddComponent<BoxCollider2D>();
    auto& hits = fox.AddComponent<Hits>();
    Collider2D& area = Area(hero);
    EXPECT_FALSE(area.enabled()) << "shut from the start";

    for (int swing = 1; swing <= 3; ++swing) {
        hero.SetAnimation(1, "attack", false);  // window 0.1 to 0.3 of 0.5 s
        // open[f] is the state after frame f + 1. The window includes its start and excludes its
        // end: open after 6/60 = 0.1 s, shut after 18/60 = 0.3 s.
        std::vector<bool> open;
        for (int f = 0; f < 30; ++f) {
            engine.Frame();
            open.push_back(area.enabled());
        }
        EXPECT_FALSE(open[4]) << "frame 5 is at 0.083 s";
        EXPECT_TRUE(open[5]) << "frame 6 is at 0.1 s";
        EXPECT_TRUE(open[16]) << "frame 17 is at 0.283 s";
        EXPECT_FALSE(open[17]) << "frame 18 is at 0.3 s";
        // The area never moves away from the fox, so a second entry can come only from the
        // collider having shut and opened again.
        EXPECT_EQ(hits.enters, swing) << "a new entry for every swing";
        EXPECT_EQ(hits.exits, swing);
    }
}

TEST_F(SkeletonAnimationTest, FlipMirrorsTheDrivenAreaAndDisablingShutsIt) {
    auto& hero = Figure();
    GameObject& fox = engine.scene().CreateGameObject("fox");
    fox.transform().SetLocalPosition({1.2f, 0, 0});  // behind the hero as authored
    fox.AddComponent<BoxCollider2D>();
    auto& hits = fox.AddComponent<Hits>();

    hero.SetFlipX(true);
    hero.SetAnimation(1, "attack", false);
    // 12 frames are 0.2 s, in the middle of the window from 0.1 to 0.3 s, so the area is open when
    // the checks run.
    engine.Run(12);
    EXPECT_FLOAT_EQ(Area(hero).transform().localPosition().x, 1);
    EXPECT_EQ(hits.enters, 1);
    // No frame runs after this call: the collider must shut and the exit must be delivered within
    // it, or a disabled hero would leave an open attack area behind.
    hero.SetEnabled(false);
    EXPECT_FALSE(Area(hero).enabled());
    EXPECT_EQ(hits.exits, 1);
}

TEST_F(SkeletonAnimationTest, WorldDrawListPlacesTheFigureWithItsObject) {
    auto& s = Figure();
    s.transform().SetLocalPosition({2, 1, 0});
    s.transform().SetLocalScale({2, 2, 1});
    s.SetSkin("Green");
    std::vector<PosedAttachment> draw;
    // No frame runs between the skin change and this call, so the list itself has to bring the
    // pose up to date.
    s.CollectWorldDrawList(draw);
    ASSERT_EQ(draw.size(), 2u);
    EXPECT_EQ(draw[0].attachment->image, "green_torso") << "re-posed after the skin change";
    // The attachment's own origin in world space: scaled by the object first, then moved. 0.4
    // becomes 2 + 0.8 = 2.8 and 0.5 becomes 1 + 1 = 2.
    Vector2 fist = draw[1].transform.Apply({0, 0});
    EXPECT_FLOAT_EQ(fist.x, 2 + 2 * 0.4f);
    EXPECT_FLOAT_EQ(fist.y, 1 + 2 * 0.5f);
}

}  // namespace
}  // namespace engine
