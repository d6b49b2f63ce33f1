// Physics, animation and render components from Lua: a script plays a swing on a figure,
// asks who touches whom, and reads and writes render data through reflected fields.

#include <gtest/gtest.h>

#include <fstream>
#include <sstream>

#include "engine/anim/AnimationSystem.h"
#include "engine/anim/SkeletonAnimation.h"
#include "engine/loop/Engine.h"
#include "engine/physics/Collider2D.h"
#include "engine/physics/PhysicsWorld.h"
#include "engine/prefs/Prefs.h"
#include "engine/render/DrawList.h"
#include "engine/render/SpriteRenderer.h"
#include "engine/ui/UiTypes.h"
#include "luahost/engine/EngineLua.h"
#include "support/LuaSnippets.h"
#include "support/TempDir.h"

namespace luahost {
namespace {

// Each test starts from one small scene: Hero with a child AttackArea at x -1, and Fox at x -1.5.
// The members are destroyed in reverse order, so the physics and animation systems go before the
// engine they were built on.
class FightEngineLuaTest : public ::testing::Test {
protected:
    void SetUp() override {
        engine::RegisterUiTypes();
        engine::RegisterPhysicsTypes();
        engine::RegisterAnimationTypes();
        engine::RegisterRenderTypes();
        // LoadData takes the JSON as text, so the whole file is read into a string first. A failed
        // ASSERT here in SetUp makes gtest skip the test body.
        std::ifstream in(std::string(LUAGAME_SOURCE_DIR) + "/tests/engine/anim/data/figure.json");
        std::ostringstream text;
        text << in.rdbuf();
        ASSERT_TRUE(animation.LoadData("figure", text.str()));

        engine::Scene& scene = engine.scene();
        engine::GameObject& hero = scene.CreateGameObject("Hero");
        hero.SetTag("Player");
        engine::GameObject& area = scene.CreateGameObject("AttackArea", &hero);
        // The position is relative to Hero. With Hero at the origin and the size of 0.5 that the
        // script sets, the box spans x -1.25 to -0.75. Fox's circle of radius 0.5 spans -2 to -1,
        // so the two overlap by 0.25.
        area.transform().SetLocalPosition({-1, 0, 0});
        area.AddComponent<engine::BoxCollider2D>();
        // This is the name under which LoadData stored the figure above.
        hero.AddComponent<engine::SkeletonAnimation>().skeletonData = "figure";
        hero.AddComponent<engine::SpriteRenderer>();
        engine::GameObject& fox = scene.CreateGameObject("Fox");
        fox.SetTag("Monster");
        fox.transform().SetLocalPosition({-1.5f, 0, 0});
        fox.AddComponent<engine::CircleCollider2D>();
        ASSERT_TRUE(lua.Start());
        BindEngine(lua.Raw(), engine, prefs);
    }
    ::testing::AssertionResult Run(std::string_view code) {
        // Calls share one Lua state: globals set by one script are there for the next, while its
        // locals are gone.
        return testing::RunLua(lua, log, code);
    }

    testsupport::TempDir dir;
    engine::Engine engine;
    engine::PhysicsWorld physics{engine};
    engine::AnimationSystem animation{engine};
    engine::Prefs prefs{dir.File("prefs.sqlite")};
    engine::CapturedLog log;
    LuaState lua;  // last: closed before what its bindings point at
};

TEST_F(FightEngineLuaTest, ScriptPlaysASwingAndSeesTheHit) {
    // area and fox are globals because later scripts use them again. An animation name that cannot
    // be played, such as "jump", makes SetAnimation return false instead of raising an error.
    ASSERT_TRUE(Run(R"(
        local hero = GameObject.Find("Hero")
        local body = hero:GetComponent("SkeletonAnimation")
        assert(body.valid and body.skeletonData == "figure")
        assert(body:SetAnimation(1, "attack", false))
        assert(body:CurrentAnimation(1) == "attack" and body:CurrentAnimation(0) == nil)
        assert(not body:SetAnimation(1, "jump"))
        body.flipX = false
        assert(body:SetSkin("Green") and body.skinName == "Green")
        body.timeScale = 1
        area = hero.transform:Find("AttackArea").gameObject:GetComponent("BoxCollider2D")
        fox = GameObject.Find("Fox"):GetComponent("CircleCollider2D")
        assert(fox.tag == "Monster" and fox:CompareTag("Monster") and fox.radius == 0.5)
        area.size = Vector2.New(0.5, 0.5)
    )"));
    engine.Run(12);  // 0.2 s: the window of 0.1 to 0.3 s is open
    // No script sets area.enabled, so the value seen here comes from the frames of the attack
    // animation.
    ASSERT_TRUE(Run(R"(
        assert(area.enabled and area:IsTouching(fox))
        local sprite = GameObject.Find("Hero"):GetComponent("SpriteRenderer")
        sprite.drawMode = "Tiled"
        sprite.size = Vector2.New(1.5, 0.28)
        sprite.color = Color.New(1, 0, 0, 0.5)
    )"));
    // Another 12 frames bring the time to 0.4 s, past the end of the window at 0.3 s.
    engine.Run(12);
    ASSERT_TRUE(Run("assert(not area.enabled and not area:IsTouching(fox))"));
    // The values are read from the C++ component, which shows that Lua wrote to it and not to a
    // copy. The string "Tiled" has become the enum value.
    auto* sprite = engine.scene().Find("Hero")->GetComponent<engine::SpriteRenderer>();
    EXPECT_EQ(sprite->drawMode, engine::SpriteRenderer::DrawMode::Tiled);
    EXPECT_FLOAT_EQ(sprite->size.x, 1.5f);
    EXPECT_FLOAT_EQ(sprite->color.a, 0.5f);
    // "(no error)" stands for a chunk that ran through, so any other text means the unknown enum
    // name was refused.
    EXPECT_NE(
        testing::LuaErrorOf(
            lua, R"(GameObject.Find("Hero"):GetComponent("SpriteRenderer").drawMode = "Wavy")"),
        "(no error)");
}

TEST_F(FightEngineLuaTest, ScriptHearsCompletesUntilItStopsListening) {
    // The id is kept in a global because the listener can only be removed later, by another
    // script.
    ASSERT_TRUE(Run(R"(
        body = GameObject.Find("Hero"):GetComponent("SkeletonAnimation")
        heard = {}
        id = body:AddCompleteListener(function(track, name)
            heard[#heard + 1] = track .. ":" .. name
        end)
        body:SetAnimation(2, "dodge", true)
    )"));
    engine.Run(48);  // two passes of 0.4 s
    ASSERT_TRUE(Run(R"(
        assert(#heard == 2 and heard[1] == "2:dodge", table.concat(heard, ","))
        body:RemoveCompleteListener(id)
    )"));
    // These 24 frames are one more pass of 0.4 s, which would add a third entry if the listener
    // were still attached.
    engine.Run(24);
    ASSERT_TRUE(Run("assert(#heard == 2)"));
}

}  // namespace
}  // namespace luahost
