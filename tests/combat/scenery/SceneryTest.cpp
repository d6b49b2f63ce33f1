/*
 * Drives the moving parts of the scenery on a bare engine and checks where they end up. The camera
 * shake is stepped through the fixed pass, the map panels are moved by handing the controller an x
 * position, and the two decorations run on ordinary frames. Each test builds its own engine, so no
 * position or timer carries over.
 */
#include <gtest/gtest.h>

#include "combat/scenery/MapController.h"
#include "combat/scenery/SceneryMotion.h"
#include "combat/scenery/ShakeCamera.h"
#include "engine/loop/Engine.h"

namespace combat {
namespace {

TEST(ShakeCameraTest, ThreeStepsThenRestAndASecondKillDoesNotRestart) {
    engine::Engine engine;
    engine::GameObject& camera = engine.scene().CreateGameObject("Camera");
    camera.transform().SetLocalPosition(ShakeCamera::kRest);
    auto& shake = camera.AddComponent<ShakeCamera>();
    shake.shakeIdx = 3;  // ends at its first step, after Start has run
    for (int i = 0; i < 3; ++i) {
        engine.Frame();
    }
    ASSERT_FALSE(shake.enabled());

    // One physics step per 0.02 s: frames of 1/60 s give steps on most frames, so step
    // the scene's fixed pass directly to see each offset.
    auto step = [&] {
        engine.scene().RunFixedUpdate();
        return camera.transform().localPosition();
    };
    // Four fixed steps make one shake to the left: 0, -0.4, 0.2, then back to rest, where the
    // component switches itself off. Enabling it again in the middle must not begin at 0 anew.
    shake.IsLeft = true;
    shake.SetEnabled(true);
    EXPECT_FLOAT_EQ(step().x, 0);
    EXPECT_FLOAT_EQ(step().x, -0.4f);
    shake.SetEnabled(true);  // a second kill during the shake
    EXPECT_FLOAT_EQ(step().x, 0.2f);
    engine::Vector3 rest = step();
    EXPECT_FALSE(shake.enabled());
    EXPECT_EQ(rest, ShakeCamera::kRest);
    EXPECT_EQ(shake.shakeIdx, 0);

    // The side flips the sign of the offset: the second step is now +0.4 instead of -0.4.
    shake.IsLeft = false;
    shake.SetEnabled(true);  // a kill after the shake ended starts a new one
    step();
    EXPECT_FLOAT_EQ(step().x, 0.4f);
    EXPECT_FLOAT_EQ(step().y, 0);
    EXPECT_FLOAT_EQ(camera.transform().localPosition().z, 10);
}

// Three panels, 19.63 apart and centred on 0, hang under one holder. They exist before the
// controller is added, and a frame passes before a test reads its list.
struct MapFixture : ::testing::Test {
    engine::Engine engine;
    MapController* map = nullptr;
    MapFixture() {
        engine::GameObject& holder = engine.scene().CreateGameObject("Maps");
        for (int i = 1; i <= 3; ++i) {
            engine::GameObject& panel =
                engine.scene().CreateGameObject("Map" + std::to_string(i), &holder);
            panel.transform().SetLocalPosition({19.63f * static_cast<float>(i - 2), 0, 0});
        }
        map = &holder.AddComponent<MapController>();
        engine.Frame();
    }
    // Lists name and x in the order of mapList, so a test sees both where a panel went and whether
    // the list is still sorted from left to right.
    std::string Layout() const {
        std::string text;
        for (const auto& panel : map->mapList) {
            char buf[64];
            std::snprintf(buf, sizeof buf, "%s@%.2f ", panel->gameObject().name().c_str(),
                          panel->localPosition().x);
            text += buf;
        }
        return text;
    }
};

// The border between two panels lies at 19.63 / 2 = 9.815, so 9.8 still gives 0 and 9.9 gives 1,
// and the negative side mirrors this.
TEST_F(MapFixture, PanelIndexRoundsHalfAwayFromZero) {
    EXPECT_EQ(MapController::PanelIndex(9.8f, 19.63f), 0);
    EXPECT_EQ(MapController::PanelIndex(9.9f, 19.63f), 1);
    EXPECT_EQ(MapController::PanelIndex(-9.9f, 19.63f), -1);
    EXPECT_EQ(MapController::PanelIndex(0, 19.63f), 0);
    EXPECT_EQ(MapController::PanelIndex(40, 19.63f), 2);
}

TEST_F(MapFixture, CrossingMovesTheFarPanelAndBackAgain) {
    EXPECT_EQ(Layout(), "Map1@-19.63 Map2@0.00 Map3@19.63 ");
    // Index 1 needs a panel on its right, so the leftmost one jumps to 2 x 19.63 = 39.26. It is
    // renamed after its new index, which for a while gives two panels called Map2.
    map->UpdateMap(9.9f);
    EXPECT_EQ(Layout(), "Map2@0.00 Map3@19.63 Map2@39.26 ");
    EXPECT_EQ(map->previousMapIdx, 1);
    map->UpdateMap(9.8f);
    EXPECT_EQ(Layout(), "Map-1@-19.63 Map2@0.00 Map3@19.63 ");
    // Index -1 takes the rightmost panel to -2 x 19.63 = -39.26.
    map->UpdateMap(-10);
    EXPECT_EQ(Layout(), "Map-2@-39.26 Map-1@-19.63 Map2@0.00 ");
    map->UpdateMap(-10.5f);  // same panel: nothing moves
    EXPECT_EQ(Layout(), "Map-2@-39.26 Map-1@-19.63 Map2@0.00 ");
}

TEST(SceneryMotionTest, SubMoveSwingsBetweenItsEnds) {
    engine::Engine engine;
    engine::GameObject& deco = engine.scene().CreateGameObject("Cloud");
    deco.AddComponent<SubMove>();
    float top = 0, bottom = 0;
    bool wentDown = false;
    for (int i = 0; i < 120; ++i) {
        engine.Frame();
        float y = deco.transform().localPosition().y;
        top = std::max(top, y);
        bottom = std::min(bottom, y);
        wentDown = wentDown || y < top;
    }
    EXPECT_TRUE(wentDown);
    // The turn comes on the frame that reaches the end, so it may overshoot by one frame's move,
    // 50 / 60 or about 0.83.
    EXPECT_NEAR(top, 15, 50.0f / 60 + 1e-3f);
    EXPECT_GE(top, 15);
    EXPECT_NEAR(bottom, -15, 50.0f / 60 + 1e-3f);
    EXPECT_LE(bottom, -15);
}

// Five frames of 2 degrees must give a world rotation of 10. Turning in local space would add the
// parent's 30 and give 40.
TEST(SceneryMotionTest, WaitTurnsPerFrameInWorldSpace) {
    engine::Engine engine;
    engine::GameObject& parent = engine.scene().CreateGameObject("Tilted");
    parent.transform().SetLocalRotation(30);
    engine::GameObject& wheel = engine.scene().CreateGameObject("Wheel", &parent);
    auto& wait = wheel.AddComponent<Wait>();
    wait.UpdateAngle = 2;
    for (int i = 0; i < 5; ++i) {
        engine.Frame();
    }
    EXPECT_FLOAT_EQ(wait.NowAngle, 10);
    EXPECT_FLOAT_EQ(wheel.transform().rotation(), 10);
}

}  // namespace
}  // namespace combat
