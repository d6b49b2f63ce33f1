// Reflected component fields from Lua: a type with no binding of its own, a bound type
// with reflected fields too, and the errors scripts get.

#include <gtest/gtest.h>

#include "engine/loop/Engine.h"
#include "engine/prefs/Prefs.h"
#include "engine/reflect/TestTypes.h"
#include "luahost/binding/ClassBinder.h"
#include "luahost/engine/EngineHandles.h"
#include "luahost/engine/EngineLua.h"
#include "support/LuaSnippets.h"
#include "support/TempDir.h"

namespace {

// Bound by hand (a method and a read-only property) and reflected (its fields).
struct Spinner : engine::Component {
    // SetUp registers the reflected fields and the Lua class under this same text, and scripts ask
    // GetComponent for it by that name.
    const char* TypeName() const override { return "Spinner"; }
    float rate = 1;
    // Reflected and also bound as a getter-only property, so this one name exercises the clash
    // between the two; scripts can change it only through Spin.
    int turns = 0;
    std::string mode = "idle";
    void Spin() { ++turns; }
};

// A field of the same name as Mover's, of another type and place.
struct Racer : engine::Component {
    const char* TypeName() const override { return "Racer"; }
    int laps = 0;
    // A double where Mover's speed is a float: 1e39 is refused on Mover for being beyond a float,
    // a limit this field doesn't share.
    double speed = 0;
};

}  // namespace

// The specialization has to stand in a namespace enclosing luahost and come before
// ClassBinder<Spinner> first uses it, which is why the file leaves its unnamed namespace here.
template <>
struct luahost::HandleTraits<Spinner> : luahost::EngineObjectHandle<Spinner> {};

namespace luahost {
namespace {

using engine::test::Facing;
using engine::test::Mover;
using testing::LuaErrorOf;

// Each test starts with a fresh scene: "Hero" carries a Mover, a Spinner and an Unreflected,
// "Other" carries a second Mover. Tests set values on one side, Lua or C++, and check them on the
// other through the raw pointers below.
class ReflectedFieldsLuaTest : public ::testing::Test {
protected:
    void SetUp() override {
        engine::Log::SetStderrEnabled(false);
        engine::test::RegisterTestTypes();
        // Reflect takes neither the engine nor the Lua state, and a later registration of a type
        // replaces its field list. Registering Spinner in full here gives a test its three fields
        // even if an earlier one in the same process left a shorter list.
        engine::Reflect<Spinner>("Spinner")
            .Field("rate", &Spinner::rate)
            .Field("turns", &Spinner::turns)
            .Field("mode", &Spinner::mode);
        hero = &engine.scene().CreateGameObject("Hero");
        mover = &hero->AddComponent<Mover>();
        other = &engine.scene().CreateGameObject("Other");
        otherMover = &other->AddComponent<Mover>();
        spinner = &hero->AddComponent<Spinner>();
        hero->AddComponent<engine::test::Unreflected>();
        ASSERT_TRUE(lua.Start());
        BindEngine(lua.Raw(), engine, prefs);
        // rate and mode are left out of the binding on purpose: a script that reaches them must
        // have gone through reflection. turns gets a getter and no setter, which makes it
        // read-only to scripts.
        ClassBinder<Spinner>(lua.Raw(), "Spinner")
            .Base<engine::Component>()
            .Method<&Spinner::Spin>("Spin")
            .Property("turns", [](const Spinner& s) { return s.turns; });
        // These are globals, not locals, because later Run calls are separate chunks and could not
        // see a local of this one.
        ASSERT_TRUE(Run(R"(
            hero = GameObject.Find("Hero")
            other = GameObject.Find("Other")
            m = hero:GetComponent("Mover")
        )"));
    }
    ::testing::AssertionResult Run(std::string_view code) {
        // Inside luahost, a plain testing:: is looked up in luahost first, so GoogleTest's names
        // need the leading :: that the return type has.
        return testing::RunLua(lua, log, code);
    }

    testsupport::TempDir dir;
    engine::Engine engine;
    // Built from dir, so it must be declared after it: members are constructed in declaration
    // order and destroyed in reverse, which closes the preferences before the directory goes.
    engine::Prefs prefs{dir.File("prefs.sqlite")};
    engine::CapturedLog log;
    // These pointers are borrowed from the scene. Once a test calls DestroyImmediate on an object,
    // its pointer may no longer be dereferenced.
    engine::GameObject* hero = nullptr;
    engine::GameObject* other = nullptr;
    Mover* mover = nullptr;
    Mover* otherMover = nullptr;
    Spinner* spinner = nullptr;
    LuaState lua;  // last: closed before what its bindings point at
};

TEST_F(ReflectedFieldsLuaTest, FieldsOfEveryKindWriteThroughToTheComponent) {
    ASSERT_TRUE(Run(R"(
        m.flag = true
        m.count = 3
        m.speed = 2.5
        m.precise = 0.125
        m.label = "fast 快"
        m.direction = Vector2.New(4, 5)
        m.offset = Vector3.New(1, 2, 3)
        m.tint = Color.New(0.5, 0.25, 0, 1)
        m.facing = "Right"
        m.target = other
        m.partner = other:GetComponent("Mover")
        m.pivot = other.transform
        m.waypoints = { other, hero }
        m.weights = { 0.5, 2 }
        m.range = { min = 2, max = 3, anchor = hero }
        m.level = -5
    )"));
    EXPECT_TRUE(mover->flag);
    EXPECT_EQ(mover->count, 3);
    EXPECT_FLOAT_EQ(mover->speed, 2.5f);
    EXPECT_DOUBLE_EQ(mover->precise, 0.125);
    EXPECT_EQ(mover->label, "fast 快");
    EXPECT_EQ(mover->direction, (engine::Vector2{4, 5}));
    EXPECT_EQ(mover->offset, (engine::Vector3{1, 2, 3}));
    EXPECT_EQ(mover->tint, (engine::Color{0.5f, 0.25f, 0, 1}));
    EXPECT_EQ(mover->facing, Facing::Right);
    EXPECT_EQ(mover->target.Get(), other);
    EXPECT_EQ(mover->partner.Get(), otherMover);
    EXPECT_EQ(mover->pivot.Get(), &other->transform());
    ASSERT_EQ(mover->waypoints.size(), 2u);
    // Index 1 in C++ is the second entry of the Lua list { other, hero }, so this also checks that
    // the order is kept.
    EXPECT_EQ(mover->waypoints[1].Get(), hero);
    EXPECT_EQ(mover->weights, (std::vector<float>{0.5f, 2}));
    EXPECT_FLOAT_EQ(mover->range.max, 3);
    EXPECT_EQ(mover->range.anchor.Get(), hero);
    // The level reads as 1 on an untouched Mover and the script assigned -5, so 0 is neither the
    // default nor the raw value: it can only come from the setter.
    EXPECT_EQ(mover->level(), 0) << "a reflected property goes through its setter";
}

TEST_F(ReflectedFieldsLuaTest, FieldsReadAsTheBoundTypesAndTables) {
    mover->speed = 4;
    mover->count = 7;
    mover->label = "slow";
    mover->offset = {1, 2, 3};
    mover->tint = {0, 1, 0, 1};
    mover->facing = Facing::Right;
    mover->target = engine::Ref<engine::GameObject>(other);
    mover->partner = engine::Ref<Mover>(otherMover);
    mover->pivot = engine::Ref<engine::Transform>(&other->transform());
    mover->waypoints = {engine::Ref<engine::GameObject>(hero),
                        engine::Ref<engine::GameObject>(other)};
    mover->weights = {0.5f, 1.5f, 3};
    // Only min is set, so the script below also sees the untouched members of the nested struct:
    // max at its default of 1, and the empty anchor reference as nil.
    mover->range.min = -1;
    // Differs from the 4 given to hero's own Mover, so reading 9 through m.partner proves that the
    // proxy leads to the other component.
    otherMover->speed = 9;
    // getmetatable yields a type name here because Lua returns a metatable's __metatable value in
    // its place. rawequal bypasses __eq, so those checks demand the very same Lua value for an
    // object, not just one that compares equal.
    EXPECT_TRUE(Run(R"(
        assert(m.speed == 4 and m.count == 7 and m.label == "slow" and m.flag == false)
        assert(m.offset.y == 2 and getmetatable(m.offset) == "Vector3")
        assert(m.tint.g == 1 and getmetatable(m.tint) == "Color")
        assert(m.facing == "Right", tostring(m.facing))
        assert(rawequal(m.target, other), "one identity per object")
        assert(m.partner.speed == 9, "a component reference reads as its proxy")
        assert(getmetatable(m.pivot) == "Transform" and rawequal(m.pivot.gameObject, other))
        assert(#m.waypoints == 2 and rawequal(m.waypoints[1], hero))
        assert(#m.weights == 3 and m.weights[3] == 3)
        assert(m.range.min == -1 and m.range.max == 1 and m.range.anchor == nil)
        assert(m.level == 1)
        -- the base members of every component
        assert(rawequal(m.gameObject, hero) and rawequal(m.transform, hero.transform))
        m.enabled = false
        assert(m.enabled == false)
    )"));
    EXPECT_FALSE(mover->enabled());
}

TEST_F(ReflectedFieldsLuaTest, AReferenceToADestroyedObjectReadsAsNil) {
    // One reference sits directly in a field and one inside a list, since both have to notice the
    // destruction.
    ASSERT_TRUE(Run("m.target = other m.waypoints = { other }"));
    engine.scene().DestroyImmediate(*other);
    EXPECT_TRUE(Run("assert(m.target == nil and m.waypoints[1] == nil)"));
    // A reference field accepts nil and is cleared by it, whereas a number field such as speed
    // raises an error for nil.
    EXPECT_TRUE(Run("m.target = hero m.target = nil assert(m.target == nil)"));
    EXPECT_EQ(mover->target.Get(), nullptr);
}

TEST_F(ReflectedFieldsLuaTest, BadAccessIsALuaErrorAndChangesNothing) {
    mover->speed = 3;
    // The global keeps its Lua value after the object is destroyed, which the m.partner = gone
    // case below relies on.
    ASSERT_TRUE(Run("gone = GameObject.New('Gone') GameObject.DestroyImmediate(gone)"));
    // Each message is matched as a substring, so an entry may stop early; "got number 2.5" has no
    // closing bracket because only the start of that part matters.
    const std::pair<const char*, const char*> cases[] = {
        {"return m.sped", "Mover has no field 'sped'"},
        {"m.sped = 1", "Mover has no field 'sped'"},
        {"m[1] = 1", "Mover has no field '(number)'"},
        {"m.speed = 'fast'",
         "bad value for field 'speed' of Mover (expected float, got string 'fast')"},
        {"m.speed = nil", "bad value for field 'speed' of Mover (expected float, got nil)"},
        {"m.count = 2.5", "bad value for field 'count' of Mover (expected int, got number 2.5"},
        {"m.flag = 1", "(expected bool, got number"},
        {"m.facing = 'Up'", "(expected enum Facing, got string 'Up')"},
        {"m.offset = Vector2.New(1, 2)", "(expected Vector3, got Vector2)"},
        {"m.target = hero.transform", "(expected Ref<GameObject>, got Transform 'Hero')"},
        {"m.partner = hero", "(expected Ref<Mover>, got GameObject 'Hero')"},
        {"m.partner = gone", "Attempt to use destroyed GameObject 'Gone'"},
        {"m.weights = { 1, 'x' }", "(element 2: expected float, got string 'x')"},
        {"m.weights = 1", "(expected list of float, got number"},
        {"m.range = { min = 1, most = 2 }", "(unknown field 'most' on Range)"},
        {"m.gameObject = other", "field 'gameObject' of Component is read-only"},
    };
    for (const auto& [code, message] : cases) {
        EXPECT_NE(LuaErrorOf(lua, code).find(message), std::string::npos)
            << code << " -> " << LuaErrorOf(lua, code);
    }
    EXPECT_FLOAT_EQ(mover->speed, 3);
    // In { 1, 'x' } the first element is valid and the second fails. The list is still empty
    // afterwards, so a failed conversion must not leave the elements before it in the field.
    EXPECT_TRUE(mover->weights.empty());
    EXPECT_EQ(mover->facing, Facing::Left);

    // Only the component goes, while hero lives on. The error therefore names the owning object,
    // 'Hero', and calls the type Component instead of Mover. This comes last because mover can't
    // be read from here on.
    engine.scene().DestroyImmediate(*mover);
    EXPECT_NE(LuaErrorOf(lua, "return m.speed").find("Attempt to use destroyed Component 'Hero'"),
              std::string::npos)
        << LuaErrorOf(lua, "return m.speed");
}

TEST_F(ReflectedFieldsLuaTest, ABoundTypeHasItsReflectedFieldsBesideItsBoundMembers) {
    // Spin is a bound method, rate and mode are reflected, and gameObject comes from the Component
    // base, so one proxy has to serve all three sources. The single Spin call raises turns from 0
    // to 1.
    EXPECT_TRUE(Run(R"(
        local s = hero:GetComponent("Spinner")
        assert(getmetatable(s) == "Spinner")
        s:Spin()
        s.rate = 3
        s.mode = "fast"
        assert(s.rate == 3 and s.mode == "fast" and s.turns == 1)
        assert(rawequal(s.gameObject, hero))
    )"));
    EXPECT_FLOAT_EQ(spinner->rate, 3);
    EXPECT_EQ(spinner->mode, "fast");
    // The bound read-only property wins over the reflected field of the same name.
    EXPECT_NE(LuaErrorOf(lua, "hero:GetComponent('Spinner').turns = 5").find("read-only"),
              std::string::npos);
    // Still 1 from the Spin call: the refused write of 5 didn't slip through to the reflected
    // field.
    EXPECT_EQ(spinner->turns, 1);
    EXPECT_NE(LuaErrorOf(lua, "return hero:GetComponent('Spinner').nothing")
                  .find("Spinner has no field 'nothing'"),
              std::string::npos);
}

TEST_F(ReflectedFieldsLuaTest, ComponentsWithoutReflectionKeepTheBindingRules) {
    // Without reflected fields, reading an unknown name gives nil; on Mover or Spinner the same
    // read is an error. Unreflected has no binding here either, so its proxy carries the Component
    // metatable.
    EXPECT_TRUE(Run(R"(
        assert(hero.transform.nothing == nil)
        local u = hero:GetComponent("Unreflected")
        assert(getmetatable(u) == "Component" and u.nothing == nil and rawequal(u.gameObject, hero))
    )"));
    // Writing is stricter than reading: an unknown name raises an error even on a type without
    // reflection.
    EXPECT_NE(LuaErrorOf(lua, "hero:GetComponent('Unreflected').speed = 1")
                  .find("Component has no field 'speed'"),
              std::string::npos);
}

TEST_F(ReflectedFieldsLuaTest, TheApiListingShowsReflectedTypesAndFields) {
    std::string api = lua.DumpLuaApi();
    EXPECT_NE(api.find("## Mover\n\nInherits Component."), std::string::npos) << api;
    // Object references are listed with a question mark since they can read as nil, and the enum
    // appears as a string with its type name in brackets. The Spinner line covers a type that has
    // a binding as well.
    for (const char* line :
         {"`Mover.speed: number (reflected)`", "`Mover.count: integer (reflected)`",
          "`Mover.waypoints: GameObject?[] (reflected)`", "`Mover.partner: Mover? (reflected)`",
          "`Mover.facing: string (Facing) (reflected)`", "`Spinner.rate: number (reflected)`"}) {
        EXPECT_NE(api.find(line), std::string::npos) << line;
    }
}

TEST_F(ReflectedFieldsLuaTest, FieldsOfOneNameOnTwoTypesStayApart) {
    // Registered in this test and not in SetUp, as no other test uses Racer.
    engine::Reflect<Racer>("Racer").Field("laps", &Racer::laps).Field("speed", &Racer::speed);
    Racer& racer = hero->AddComponent<Racer>();
    // Writes to the two speeds alternate before either is read, so a lookup that remembered
    // "speed" by name alone would use the wrong type or place. In the last round i is 3, leaving
    // 3.25 in the Racer and 3 in the Mover.
    EXPECT_TRUE(Run(R"(
        local r = hero:GetComponent("Racer")
        for i = 1, 3 do
            local key = string.format("%s%s", "spe", "ed")  -- made afresh each time
            r[key] = i + 0.25
            m.speed = i
            collectgarbage()
            assert(r.speed == i + 0.25 and m[key] == i)
        end
        r.laps = 7
        assert(r.laps == 7)
    )"));
    EXPECT_DOUBLE_EQ(racer.speed, 3.25);
    EXPECT_FLOAT_EQ(mover->speed, 3);
    EXPECT_EQ(racer.laps, 7);
    // 2^31 is 2147483648, one more than a 32-bit int can hold, and 1.5 is not whole. 1e39 is
    // finite as a Lua number but exceeds the largest float, about 3.4e38.
    const std::pair<const char*, const char*> cases[] = {
        {"hero:GetComponent('Racer').laps = 1.5", "(expected int, got number 1.5"},
        {"hero:GetComponent('Racer').laps = 2^31", "(expected int, got number 2147483648"},
        {"hero:GetComponent('Racer').speed = 0/0", "(expected a finite number, got nan)"},
        {"m.speed = 1e39", "(expected a finite number, got 1e+39 (beyond a float))"},
    };
    for (const auto& [code, message] : cases) {
        EXPECT_NE(LuaErrorOf(lua, code).find(message), std::string::npos)
            << code << " -> " << LuaErrorOf(lua, code);
    }
    // The values from the loop above must survive the four refused writes.
    EXPECT_EQ(racer.laps, 7);
    EXPECT_DOUBLE_EQ(racer.speed, 3.25);
    EXPECT_FLOAT_EQ(mover->speed, 3);
}

TEST_F(ReflectedFieldsLuaTest, ATypeRegisteredAgainIsReadAsItIsNow) {
    ASSERT_TRUE(Run("s = hero:GetComponent('Spinner') s.rate = 2 s.mode = 'on'"));
    // s was fetched and its rate used before this point, so anything remembered about the old
    // field list has to be dropped for the next read to fail.
    engine::Reflect<Spinner>("Spinner").Field("mode", &Spinner::mode);
    EXPECT_NE(LuaErrorOf(lua, "return s.rate").find("Spinner has no field 'rate'"),
              std::string::npos);
    EXPECT_TRUE(Run("assert(s.mode == 'on') s.mode = 'off'"));
    EXPECT_EQ(spinner->mode, "off");
    // Both fields return in the opposite order to SetUp's, so a lookup that relied on a field's
    // former position would confuse the float with the string.
    engine::Reflect<Spinner>("Spinner").Field("mode", &Spinner::mode).Field("rate", &Spinner::rate);
    EXPECT_TRUE(Run("s.rate = 4 assert(s.rate == 4 and s.mode == 'off')"));
    EXPECT_FLOAT_EQ(spinner->rate, 4);
}

}  // namespace
}  // namespace luahost
