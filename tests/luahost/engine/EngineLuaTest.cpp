/*
 * Runs scripts against a real engine and preferences store bound into a Lua state, covering
 * objects, transforms, components, input, time and stored settings. Most checks are asserts inside
 * the Lua text, where a failed one ends the chunk and fails the surrounding C++ expectation;
 * expected errors are fetched with LuaErrorOf and searched for a message. Work that is queued,
 * such as destruction, pointer events and keys, takes effect only when the test advances the
 * engine, so the place of Frame and Run between scripts is part of what is checked.
 */
#include "luahost/engine/EngineLua.h"

#include <gtest/gtest.h>

#include "engine/loop/Engine.h"
#include "engine/prefs/Prefs.h"
#include "engine/ui/UiTypes.h"
#include "support/LuaSnippets.h"
#include "support/TempDir.h"

namespace luahost {
namespace {

using testing::LuaErrorOf;
using testing::RunLua;

class EngineLuaTest : public ::testing::Test {
protected:
    void SetUp() override {
        engine::Log::SetStderrEnabled(false);
        ASSERT_TRUE(lua.Start());
        // The bindings keep using these two objects, so both must live until the state has closed.
        BindEngine(lua.Raw(), engine, prefs);
    }
    ::testing::AssertionResult Run(std::string_view code) { return RunLua(lua, log, code); }

    // Comes before prefs because the path given to prefs is made from it, and being destroyed
    // later it outlasts the open database.
    testsupport::TempDir dir;
    engine::Engine engine;
    engine::Prefs prefs{dir.File("prefs.sqlite")};
    engine::CapturedLog log;
    LuaState lua;  // last: closed before what its bindings point at
};

TEST_F(EngineLuaTest, ObjectsAreMadeAndFoundWithOneIdentity) {
    EXPECT_TRUE(Run(R"(
        local hero = GameObject.New("Hero")
        local weapon = GameObject.New("Weapon")
        weapon.transform:SetParent(hero.transform)
        assert(rawequal(GameObject.Find("Hero"), hero))
        assert(rawequal(GameObject.Find("Hero/Weapon"), weapon))
        assert(GameObject.Find("Nobody") == nil)
        assert(hero.activeSelf and hero.activeInHierarchy)
        hero:SetActive(false)
        assert(not weapon.activeInHierarchy and weapon.activeSelf)
        assert(GameObject.Find("Hero") == nil, "inactive objects are not found")
        hero.name = "Fox"
        hero.tag = "Player"
        assert(hero:CompareTag("Player") and hero.name == "Fox")
    )"));
    // Fatal on purpose: calling front() on an empty list would be undefined.
    ASSERT_NE(engine.scene().roots().size(), 0u);
    // The weapon hangs below the hero and is no root, and the new name set from Lua shows on the
    // engine's own object.
    EXPECT_EQ(engine.scene().roots().front()->name(), "Fox");
}

// The two objects are global variables, so the Lua handles outlive both kinds of destruction, and
// what Find answers depends on the scene alone.
TEST_F(EngineLuaTest, DestroyWaitsForTheEndOfTheFrameDestroyImmediateDoesNot) {
    ASSERT_TRUE(Run(R"(
        later = GameObject.New("Later")
        now = GameObject.New("Now")
        GameObject.Destroy(later)
        GameObject.DestroyImmediate(now)
        assert(GameObject.Find("Later") ~= nil, "still there until the frame ends")
        assert(GameObject.Find("Now") == nil)
    )"));
    // One frame has to pass for the delayed destruction to happen; before it, "Later" is still
    // found.
    engine.Frame();
    EXPECT_TRUE(Run(R"(assert(GameObject.Find("Later") == nil))"));
}

TEST_F(EngineLuaTest, ADestroyedObjectIsALuaErrorNamingTypeAndObject) {
    // Destroying the object takes its transform along, so the handle fetched beforehand goes dead
    // too, although nothing destroyed it by name.
    ASSERT_TRUE(Run(R"(
        hero = GameObject.New("Hero")
        heroTransform = hero.transform
        GameObject.DestroyImmediate(hero)
    )"));
    // The message gives the type of the handle used and the name of the object. The transform is
    // therefore reported as Transform but still with the name 'Hero', which must be known after
    // the object is gone.
    const std::pair<const char*, const char*> cases[] = {
        {"return hero.name", "Attempt to use destroyed GameObject 'Hero'"},
        {"hero:SetActive(true)", "Attempt to use destroyed GameObject 'Hero'"},
        {"return heroTransform.position", "Attempt to use destroyed Transform 'Hero'"},
        {"GameObject.Destroy(hero)", "Attempt to use destroyed GameObject 'Hero'"},
    };
    for (const auto& [code, message] : cases) {
        EXPECT_NE(LuaErrorOf(lua, code).find(message), std::string::npos) << code;
    }
    EXPECT_TRUE(Run("assert(tostring(hero) == 'GameObject (destroyed)')"));
}

TEST_F(EngineLuaTest, BadArgumentsAreLuaErrors) {
    // Destroy is overloaded, so a wrong argument gives the overload message and not one about a
    // single argument. GetChild(0) fails because the new object has no children; with one child,
    // index 0 is valid.
    const std::pair<const char*, const char*> cases[] = {
        {"GameObject.Destroy(5)", "no overload of 'Destroy'"},
        {"GameObject.New('A').transform:SetParent(Vector3.New(1, 2, 3))", "Transform expected"},
        {"GameObject.New('A').transform:GetChild(0)", "index out of range"},
        {"GameObject.New('A').hp = 3", "GameObject has no field 'hp'"},
        {"Vector3.New('x')", "bad argument #1"},
    };
    for (const auto& [code, message] : cases) {
        EXPECT_NE(LuaErrorOf(lua, code).find(message), std::string::npos)
            << code << ": " << LuaErrorOf(lua, code);
    }
}

TEST_F(EngineLuaTest, TransformsComposePositionsThroughTheirParents) {
    // The root sits at x = 10 with scale 2, so the child's local (1, 1, 0) lands at 10 + 1 * 2 =
    // 12 and 0 + 1 * 2 = 2. Moving the child to the world origin needs the local x (0 - 10) / 2 =
    // -5. SetParent(nil, false) keeps the local values, so -5 becomes the world position. In the
    // vector sum the product comes first, giving 1 + 2, 2 + 2 and 3 + 2.
    EXPECT_TRUE(Run(R"(
        local function near(v, x, y, z)
            return math.abs(v.x - x) < 1e-5 and math.abs(v.y - y) < 1e-5 and math.abs(v.z - z) < 1e-5
        end
        local root = GameObject.New("Root").transform
        root.localPosition = Vector3.New(10, 0, 0)
        root.localScale = Vector3.New(2, 2, 1)
        local child = GameObject.New("Child").transform
        child.parent = root
        child.localPosition = Vector3.New(1, 1, 0)
        assert(near(child.position, 12, 2, 0), tostring(child.position))
        child.position = Vector3.New(0, 0, 0)
        assert(near(child.localPosition, -5, 0, 0), tostring(child.localPosition))
        assert(root.childCount == 1 and rawequal(root:GetChild(0), child))
        assert(rawequal(root:Find("Child"), child) and root:Find("None") == nil)
        assert(child.gameObject.name == "Child" and rawequal(child.parent, root))
        child:SetParent(nil, false)
        assert(child.parent == nil and near(child.position, -5, 0, 0))
        local v = Vector3.New(1, 2, 3) + Vector3.New(1, 1, 1) * 2
        assert(v == Vector3.New(3, 4, 5) and tostring(v) == '(3, 4, 5)')
    )"));
}

TEST_F(EngineLuaTest, GetComponentGivesTheMostDerivedBoundClass) {
    // Although fetched by name as a component, c must be the same userdata as go.transform and
    // accept localPosition, a member of the transform. A type the object does not have gives nil
    // and no error.
    EXPECT_TRUE(Run(R"(
        local go = GameObject.New("Hero")
        local c = go:GetComponent("Transform")
        assert(rawequal(c, go.transform))
        c.localPosition = Vector3.New(4, 0, 0)
        assert(c.enabled and rawequal(c.gameObject, go) and rawequal(c.transform, c))
        assert(go:GetComponent("Rigidbody") == nil)
    )"));
}

TEST_F(EngineLuaTest, AddComponentMakesARegisteredTypeByName) {
    // AddComponent looks types up by name, so CanvasGroup has to be registered before the script
    // asks for it.
    engine::RegisterUiTypes();
    EXPECT_TRUE(Run(R"(
        local go = GameObject.New("Panel")
        local group = go:AddComponent("CanvasGroup")
        assert(rawequal(go:GetComponent("CanvasGroup"), group) and group.enabled)
        assert(rawequal(group.gameObject, go))
    )"));
    // An unknown type name raises here, while GetComponent answers nil for a component that is not
    // there.
    EXPECT_NE(LuaErrorOf(lua, "GameObject.New('x'):AddComponent('Nope')")
                  .find("there is no component type named 'Nope'"),
              std::string::npos);
}

TEST_F(EngineLuaTest, PointerEventsQueuedFromLuaArriveNextFrame) {
    // The optional last argument is the pointer id; the second event passes 3 to show that it
    // arrives.
    ASSERT_TRUE(Run("Input.QueuePointer('down', 10, 20); Input.QueuePointer('up', 12, 20, 3)"));
    // Queued events stay out of sight until the next frame starts, so code running in the current
    // frame sees a list that does not change.
    EXPECT_TRUE(engine.input().pointerEvents().empty());
    engine.Frame();
    const auto& events = engine.input().pointerEvents();
    ASSERT_EQ(events.size(), 2u);
    EXPECT_EQ(events[0].phase, engine::PointerEvent::Phase::Down);
    EXPECT_EQ(events[0].position, (engine::Vector2{10, 20}));
    EXPECT_EQ(events[1].pointerId, 3);
    EXPECT_NE(LuaErrorOf(lua, "Input.QueuePointer('tap', 1, 1)").find("phase 'tap' is unknown"),
              std::string::npos);
}

TEST_F(EngineLuaTest, PrefsRoundTripWithDefaults) {
    // A key that holds another type counts as missing for the getter asked: "name" holds a string,
    // so GetInt gives the 9 passed in. Without a default, GetInt answers 0 and GetString an empty
    // string.
    ASSERT_TRUE(Run(R"(
        Prefs.SetInt("level", 3)
        Prefs.SetFloat("volume", 0.5)
        Prefs.SetString("name", "Fox")
        assert(Prefs.GetInt("level") == 3 and Prefs.GetFloat("volume") == 0.5)
        assert(Prefs.GetString("name", "x") == "Fox")
        assert(Prefs.GetInt("missing", 7) == 7 and Prefs.GetInt("missing") == 0)
        assert(Prefs.GetInt("name", 9) == 9, "a key of another type answers the default")
        assert(Prefs.GetString("level", "d") == "d" and Prefs.GetString("missing") == "")
        assert(Prefs.HasKey("level"))
        Prefs.DeleteKey("level")
        assert(not Prefs.HasKey("level") and Prefs.GetInt("level", -1) == -1)
    )"));
    // A second store on the same file shows that the values and the deletion were written to disk
    // and are not just held in memory by the first one.
    engine::Prefs reopened(dir.File("prefs.sqlite"));
    EXPECT_EQ(reopened.GetString("name"), "Fox");
    EXPECT_FALSE(reopened.HasKey("level"));
}

TEST_F(EngineLuaTest, TimeFollowsTheFrames) {
    // Without a window each frame counts as 1/60 of a second, so three frames give a time of 3/60.
    engine.Run(3);
    EXPECT_TRUE(Run(R"(
        assert(Time.frameCount == 3)
        assert(math.abs(Time.deltaTime - 1 / 60) < 1e-6)
        assert(math.abs(Time.time - 3 / 60) < 1e-6)
        assert(math.abs(Time.fixedDeltaTime - 0.02) < 1e-6)
        Time.timeScale = 0.5
    )"));
    // With the scale at 0.5 the frame's deltaTime is 1/60 * 0.5 = 1/120. The unscaled delta stays
    // 1/60, and the real time goes on to 4/60.
    engine.Frame();
    EXPECT_TRUE(Run(R"(
        assert(math.abs(Time.deltaTime - 1 / 120) < 1e-6)
        assert(math.abs(Time.unscaledDeltaTime - 1 / 60) < 1e-6)
        assert(math.abs(Time.realtimeSinceStartup - 4 / 60) < 1e-6)
    )"));
    // Out of range, a frame's fixed steps would run for ever; the value set stays.
    struct Case {
        const char* code;
        const char* error;
    };
    // Each value lies outside its range or is no number at all. The text printed for 0/0 differs
    // between platforms, so that case stops at "not ".
    for (const Case& c : {
             Case{"Time.timeScale = -1", "Time.timeScale must be a number from 0 to 100, not -1"},
             Case{"Time.timeScale = 2^63", "from 0 to 100, not 9.2233720368548e+18"},
             Case{"Time.timeScale = 0/0", "from 0 to 100, not "},
             Case{"Time.timeScale = 1/0", "from 0 to 100, not inf"},
             Case{"Time.fixedDeltaTime = 1e-30",
                  "Time.fixedDeltaTime must be a number from 0.0001 to 1, not 1e-30"},
             Case{"Time.fixedDeltaTime = 0", "from 0.0001 to 1, not 0"},
             Case{"Time.fixedDeltaTime = 5", "from 0.0001 to 1, not 5"},
             Case{"Time.fixedDeltaTime = 'x'", "number expected"},
         }) {
        EXPECT_NE(LuaErrorOf(lua, c.code).find(c.error), std::string::npos)
            << c.code << ": " << LuaErrorOf(lua, c.code);
    }
    // First confirms that the rejected assignments left the old values alone, then that the limits
    // 100 and 0.0001 are themselves accepted. No frame runs before both are set back to ordinary
    // values.
    EXPECT_TRUE(Run(R"(
        assert(Time.timeScale == 0.5 and math.abs(Time.fixedDeltaTime - 0.02) < 1e-6)
        Time.timeScale = 100
        Time.fixedDeltaTime = 0.0001
        Time.timeScale = 1
        Time.fixedDeltaTime = 0.02
    )"));
    EXPECT_NE(LuaErrorOf(lua, "Time.frameCount = 1").find("read-only"), std::string::npos);
}

TEST_F(EngineLuaTest, InputReadsQueuedKeys) {
    // The key is only queued here; the frame that follows makes it visible to scripts.
    engine.input().QueueKey(engine::KeyCode::A, true);
    engine.Frame();
    // The raw axis must be exactly -1 for "a", while for GetAxis only the sign is checked. The
    // vertical axis stays at 0 because no key for it is down.
    EXPECT_TRUE(Run(R"(
        assert(Input.GetKeyDown("a") and Input.GetKey("a") and not Input.GetKeyDown("d"))
        assert(Input.GetAxis("Horizontal") < 0 and Input.GetAxisRaw("Horizontal") == -1)
        assert(Input.GetAxis("Vertical") == 0)
    )"));
    // No new event arrives in this frame: the key is still held, but GetKeyDown is true only in
    // the frame of the press.
    engine.Frame();
    EXPECT_TRUE(Run(R"(assert(not Input.GetKeyDown("a") and Input.GetKey("a")))"));
    EXPECT_NE(LuaErrorOf(lua, "Input.GetKey('hyperspace')").find("'hyperspace' is unknown"),
              std::string::npos);
    // "Jump" is refused as an axis that is not set up, so a misspelt name raises an error instead
    // of reading as 0 for ever.
    EXPECT_NE(LuaErrorOf(lua, "Input.GetAxis('Jump')").find("'Jump' is not set up"),
              std::string::npos);
}

}  // namespace
}  // namespace luahost
