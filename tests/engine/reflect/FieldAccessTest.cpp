/*
 * Writes component fields by name through SetField, then checks them through GetField and the C++
 * members. SetField answers with an error text, empty on success, while GetField returns a result
 * whose ok() must be checked before value() is used. The tests cover a round trip for each kind of
 * field Mover has, exact number conversion, refusals that must leave old values alone, and
 * references to destroyed objects. Each test gets its own scene from the fixture, which also
 * registers Mover before the test body runs.
 */
#include <gtest/gtest.h>

#include "engine/reflect/TestTypes.h"
#include "engine/reflect/TypeRegistry.h"

namespace engine::test {
namespace {

using FieldAccessTest = ReflectFixture;

// What a script does: set any field by name from a plain value and read it back.
TEST_F(FieldAccessTest, SetAndGetEveryKindByName) {
    GameObject& a = scene.CreateGameObject("A");
    GameObject& b = scene.CreateGameObject("B");
    auto& mover = a.AddComponent<Mover>();
    auto& other = b.AddComponent<Mover>();
    struct Case {
        const char* field;
        FieldValue value;
    };
    // An enum goes in and comes back as its name, so "Right" is compared as a string here and as
    // Facing::Right further down. References travel as ids, and an empty ObjectRef inside a list
    // must survive as an element rather than be dropped.
    const Case cases[] = {
        {"flag", true},
        {"count", 7},
        {"speed", 2.5f},
        {"precise", 0.125},
        {"label", "fast"},
        {"direction", Vector2{1, -1}},
        {"offset", Vector3{1, 2, 3}},
        {"tint", Color{0.5f, 0.25f, 0, 1}},
        {"facing", "Right"},
        {"target", ObjectRef{b.Id()}},
        {"partner", ObjectRef{other.Id()}},
        {"pivot", ObjectRef{b.transform().Id()}},
        {"waypoints", FieldList{ObjectRef{b.Id()}, ObjectRef{}, ObjectRef{a.Id()}}},
        {"weights", FieldList{0.5f, 1.5f}},
        {"range", FieldStruct{{"min", -1.0f}, {"max", 4.0f}, {"anchor", ObjectRef{a.Id()}}}},
        {"level", 3},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.field);
        EXPECT_EQ(SetField(mover, c.field, c.value), "");
        auto got = GetField(mover, c.field);
        ASSERT_TRUE(got.ok()) << got.error();
        EXPECT_EQ(got.value(), c.value);
    }
    // The C++ side sees what was set.
    EXPECT_EQ(mover.facing, Facing::Right);
    EXPECT_EQ(mover.partner.Get(), &other);
    EXPECT_EQ(mover.waypoints[2].Get(), &a);
    EXPECT_EQ(mover.range.anchor.Get(), &a);
    EXPECT_EQ(mover.level(), 3);
}

TEST_F(FieldAccessTest, NumbersConvertBetweenKindsWhereExact) {
    auto& mover = scene.CreateGameObject("A").AddComponent<Mover>();
    EXPECT_EQ(SetField(mover, "speed", 3), "");  // scripts may hand in whole numbers
    EXPECT_EQ(mover.speed, 3.0f);
    // 4.0 has no fraction and becomes the int 4; 2.5 is refused for the same field in the next
    // test.
    EXPECT_EQ(SetField(mover, "count", 4.0), "");
    EXPECT_EQ(mover.count, 4);
    SetField(mover, "level", -5);  // through the setter, which clamps
    EXPECT_EQ(mover.level(), 0);
}

TEST_F(FieldAccessTest, RefusedValuesLeaveTheFieldUnchanged) {
    GameObject& a = scene.CreateGameObject("A");
    auto& mover = a.AddComponent<Mover>();
    mover.count = 5;
    // The refused list below starts with a valid 2.0f, so finding {1} afterwards shows that a bad
    // second element does not leave a half-written list.
    mover.weights = {1};
    mover.facing = Facing::Right;
    struct Case {
        const char* field;
        FieldValue value;
        const char* error;
    };
    const Case cases[] = {
        {"sped", 1.0f, "unknown field 'sped' on Mover"},
        {"speed", "fast", "field 'speed' on Mover: expected float, got string 'fast'"},
        {"count", 2.5, "expected int, got number 2.5"},
        {"count", 1e20, "expected int, got number"},
        {"facing", "Up", "expected enum Facing, got string 'Up'"},
        {"partner", ObjectRef{a.Id()}, "expected Ref<Mover>, got GameObject 'A'"},
        {"target", ObjectRef{mover.Id()}, "expected Ref<GameObject>, got Mover 'A'"},
        {"weights", FieldList{2.0f, "x"}, "element 2: expected float, got string 'x'"},
        {"range", FieldStruct{{"mid", 1.0f}}, "unknown field 'mid' on Range"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.field);
        std::string error = SetField(mover, c.field, c.value);
        // Matching part of the text lets most cases omit the field prefix, and lets the 1e20 case,
        // which is beyond the range of int, leave open how the number is printed.
        EXPECT_NE(error.find(c.error), std::string::npos) << error;
    }
    EXPECT_EQ(mover.count, 5);
    EXPECT_EQ(mover.weights, std::vector<float>{1});
    EXPECT_EQ(mover.facing, Facing::Right);
    EXPECT_EQ(mover.partner.Get(), nullptr);
    EXPECT_FALSE(GetField(a.transform(), "x").ok());  // not a reflected type
}

TEST_F(FieldAccessTest, ReferenceToADestroyedObjectReadsAsNull) {
    GameObject& a = scene.CreateGameObject("A");
    GameObject& gone = scene.CreateGameObject("Gone");
    auto& mover = a.AddComponent<Mover>();
    // The id is taken while the object still exists, because the reference `gone` dangles after
    // DestroyImmediate. Setting the dead id is not an error; the read gives kNoObject instead of
    // the old id.
    ObjectId id = gone.Id();
    scene.DestroyImmediate(gone);
    EXPECT_EQ(SetField(mover, "target", ObjectRef{id}), "");
    EXPECT_EQ(std::get<ObjectRef>(GetField(mover, "target").value()).id, kNoObject);
}

}  // namespace
}  // namespace engine::test
