/*
 * Binds a few C++ classes, free functions and lambdas to a live Lua state and checks what scripts
 * can do with them. Handle classes go through HandleTraits, which looks an id up in the World
 * behind gWorld, so a script's handle may outlive its object; value classes such as Vec3 are held
 * in the userdata. SetUp sets gWorld, starts Lua, binds the classes and then pushes two objects as
 * globals, in that order. Tests run script text through Run or Eval and compare the result, the
 * C++ object or the logged error.
 */
#include "luahost/binding/ClassBinder.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <map>
#include <memory>
#include <stdexcept>

#include "engine/log/Log.h"
#include "luahost/LuaFunction.h"
#include "luahost/LuaState.h"

namespace luahost::test {

// A handle class: scripts hold ids; objects live in a small world the test owns.
struct Thing {
    // 0 is the value before World::Make gives a real id, which starts at 1.
    uint64_t id = 0;
    std::string name;
    int hp = 10;
    // World deletes a Boss through a Thing pointer, which needs a virtual destructor. It also
    // makes the type polymorphic, as the dynamic_cast in Boss's traits requires.
    virtual ~Thing() = default;
    int Hp() const { return hp; }
    void SetHp(int value) { hp = value; }
    void Damage(int amount) { hp -= amount; }
};
struct Boss : Thing {
    int rage = 0;
    void Enrage() { rage += 1; }
};

// Owns the objects and finds them by id. Ids go up and are not used again, so a handle to a
// destroyed object cannot come to mean a newer one.
struct World {
    std::map<uint64_t, std::unique_ptr<Thing>> things;
    uint64_t next = 1;
    template <class T = Thing>
    T& Make(std::string name) {
        auto thing = std::make_unique<T>();
        // Taken before the pointer moves into the map. The move changes the owner but not the
        // object's address, so ref stays valid for the key and the return value.
        T& ref = *thing;
        thing->id = next++;
        thing->name = std::move(name);
        things[ref.id] = std::move(thing);
        return ref;
    }
    // Null for an id that is no longer there; a destroyed handle is recognised by it.
    Thing* Find(uint64_t id) {
        auto it = things.find(id);
        return it == things.end() ? nullptr : it->second.get();
    }
};
World* gWorld = nullptr;  // the world of the running test

struct Vec3 {
    float x = 0, y = 0, z = 0;
    float Length() const { return std::sqrt(x * x + y * y + z * z); }
    // Gives C++ equality by value. The fixture binds no __eq of its own for Vec3, yet scripts can
    // compare two of them with ==.
    bool operator==(const Vec3&) const = default;
};
Vec3 Add(const Vec3& a, const Vec3& b) {
    return {a.x + b.x, a.y + b.y, a.z + b.z};
}

}  // namespace luahost::test

namespace luahost {
// Tells the binder how to go from object to id and back. The functions are static and have no test
// object at hand, hence the global gWorld.
template <>
struct HandleTraits<test::Thing> {
    static test::Thing* Resolve(uint64_t id) { return test::gWorld->Find(id); }
    static uint64_t IdOf(const test::Thing& t) { return t.id; }
    // Supplies the name in "Attempt to use destroyed Thing 'Hero'". By then the object may be gone
    // and its name with it, so a fixed text stands in.
    static std::string Describe(uint64_t id) {
        auto* t = test::gWorld->Find(id);
        return t ? t->name : "Hero";  // the test only destroys the hero
    }
};
template <>
struct HandleTraits<test::Boss> {
    static test::Boss* Resolve(uint64_t id) {
        // The id of a plain Thing gives null here, so it does not resolve as a Boss.
        return dynamic_cast<test::Boss*>(test::gWorld->Find(id));
    }
    static uint64_t IdOf(const test::Boss& t) { return t.id; }
    static std::string Describe(uint64_t id) { return HandleTraits<test::Thing>::Describe(id); }
};
}  // namespace luahost

namespace luahost::test {
namespace {

enum class Mode { Idle = 0, Run = 1 };
// Not random: the result holds both bounds, so a test can see which overload ran. For 1 and 6 it
// is 1006.
int RandomInt(int lo, int hi) {
    return lo * 1000 + hi;
}
// The extra 0.25 marks the float form: 1 and 6.5 give 7.75, a value the integer form cannot
// return.
double RandomFloat(double lo, double hi) {
    return lo + hi + 0.25;
}
std::string DescribeInt(int) {
    return "int";
}
std::string DescribeString(const std::string&) {
    return "string";
}
std::vector<int> Doubled(const std::vector<int>& values) {
    std::vector<int> out;
    for (int v : values) {
        out.push_back(v * 2);
    }
    return out;
}
// Keys stay keys: {[3] = "c"} gives {[30] = "c!"}.
std::map<int, std::string> Marked(const std::map<int, std::string>& values) {
    std::map<int, std::string> out;
    for (const auto& [key, value] : values) {
        out[key * 10] = value + "!";
    }
    return out;
}
int Throws(int) {
    throw std::runtime_error("bad thing in C++");
}
int ModeValue(Mode m) {
    return static_cast<int>(m);
}
// Global because the static field is bound to plain functions. It keeps its value from one test to
// the next, so set it before relying on it.
bool gSuspended = false;
bool IsSuspended() {
    return gSuspended;
}
void SetSuspended(bool b) {
    gSuspended = b;
}
std::string DataPath() {
    return "/data/luagame/";
}

// Each test gets a new state and a new world with one Thing and one Boss, both starting at 10 hp.
class ClassBinderTest : public ::testing::Test {
protected:
    void SetUp() override {
        engine::Log::SetStderrEnabled(false);
        gWorld = &world;
        ASSERT_TRUE(lua.Start());
        lua_State* L = lua.Raw();
        // Shows the ways to bind a member: lambdas that capture the fixture, member function
        // pointers, data members, and a getter and setter pair that scripts see as the plain field
        // hp.
        ClassBinder<Thing>(L, "Thing")
            .Static("Find",
                    [this](const std::string& name) -> Thing* {
                        for (auto& [id, t] : world.things) {
                            if (t->name == name) {
                                return t.get();
                            }
                        }
                        // A null pointer reaches the script as nil.
                        return nullptr;
                    })
            .Static("Destroy", [this](Thing& t) { world.things.erase(t.id); })
            .Method<&Thing::Damage>("Damage")
            .Field<&Thing::name>("name")
            .Property<&Thing::Hp, &Thing::SetHp>("hp");
        // Comes after Thing, which it names as its base. Damage, name and hp are not bound again
        // here; a Boss gets them through the base.
        ClassBinder<Boss>(L, "Boss")
            .Base<Thing>()
            .Method<&Boss::Enrage>("Enrage")
            .Field<&Boss::rage>("rage");
        // Scripts reach the constructor as Vec3.New, with one argument for each type listed.
        ClassBinder<Vec3>(L, "Vec3")
            .Constructor<float, float, float>()
            .Field<&Vec3::x>("x")
            .Field<&Vec3::y>("y")
            .Field<&Vec3::z>("z")
            .Method<&Vec3::Length>("Length")
            .Meta<&Add>("__add");
        // NoInstances makes a table of functions without objects. Two functions under one name, as
        // for Random and Describe, become overloads of it.
        ClassBinder<NoInstances>(L, "Util")
            .Static<&RandomInt, &RandomFloat>("Random")
            .Static<&DescribeInt, &DescribeString>("Describe")
            .Static<&Doubled>("Doubled")
            .Static<&Marked>("Marked")
            .Static<&Throws>("Throws")
            .Static<&ModeValue>("ModeValue")
            .Static("Count", [n = 0]() mutable { return ++n; })
            .StaticField<&DataPath>("DataPath")
            .StaticField<&IsSuspended, &SetSuspended>("IsGameSuspend");
        // The order matters: Hero gets id 1 and Dragon id 2, and a later test looks for id 2.
        hero = &world.Make("Hero");
        boss = &world.Make<Boss>("Dragon");
        PushResult(L, *hero);
        lua_setglobal(L, "hero");
        PushResult(L, *boss);
        lua_setglobal(L, "boss");
    }
    // Runs before the members are destroyed, so the state closes with gWorld already null. Nothing
    // that runs during the close may resolve a handle.
    void TearDown() override { gWorld = nullptr; }

    // Runs `code`; returns the error text logged, or "" when it ran.
    std::string Run(const std::string& code) {
        // Without this the text returned could come from an earlier chunk.
        log.Clear();
        if (lua.DoString(code, "=test") == CallStatus::Ok) {
            return "";
        }
        auto entries = log.Entries();
        // The last entry is taken as the error; "?" keeps a failure that logged nothing from
        // looking like success.
        return entries.empty() ? "?" : entries.back().text;
    }
    // Takes an expression, not statements, since the text is put after "result = ". If it fails,
    // the test is marked as failed and the value read is whatever result held before.
    LuaValue Eval(const std::string& expression) {
        EXPECT_EQ(Run("result = " + expression), "");
        lua_getglobal(lua.Raw(), "result");
        LuaValue v = LuaValue::FromStack(lua.Raw(), -1);
        lua_pop(lua.Raw(), 1);
        return v;
    }

    // Declared first and so destroyed last: lambdas bound in lua refer to the world, and the state
    // goes before it.
    World world;
    // Not owned. The pointer dangles once a script has destroyed the object, so do not read it
    // after Thing.Destroy.
    Thing* hero = nullptr;
    Thing* boss = nullptr;
    engine::CapturedLog log;
    LuaState lua;
};

TEST_F(ClassBinderTest, StaticsMethodsAndProperties) {
    EXPECT_EQ(Run("hero:Damage(3)"), "");
    EXPECT_EQ(hero->hp, 7);
    EXPECT_EQ(Eval("hero.hp").AsInteger(), 7);
    EXPECT_EQ(Run("hero.hp = 25; hero.name = 'Knight'"), "");
    EXPECT_EQ(hero->hp, 25);
    EXPECT_EQ(hero->name, "Knight");
    EXPECT_EQ(Eval("Thing.Find('Dragon').name").AsString(), "Dragon");
    EXPECT_TRUE(Eval("Thing.Find('Nobody')").IsNil());
    EXPECT_EQ(Eval("Util.Count() + Util.Count()").AsInteger(), 3);  // lambda keeps its state
    // Reading an unknown field gives nil, as with a plain table; writing one is an error, which
    // other tests check.
    EXPECT_TRUE(Eval("hero.noSuchField").IsNil());
    EXPECT_EQ(Eval("getmetatable(hero)").AsString(), "Thing");  // scripts cannot swap it
}

TEST_F(ClassBinderTest, StaticFieldsAreFieldsOfTheClassTable) {
    EXPECT_EQ(Eval("Util.DataPath").AsString(), "/data/luagame/");
    EXPECT_EQ(Run("Util.IsGameSuspend = true"), "");
    EXPECT_TRUE(gSuspended);
    EXPECT_TRUE(Eval("Util.IsGameSuspend").AsBool());
    // The field was bound with a getter alone, and that makes it read-only.
    EXPECT_NE(Run("Util.DataPath = 'x'").find("field 'DataPath' of Util is read-only"),
              std::string::npos);
    // Lua would treat 1 as true, but the binding does not convert it: a bool setter takes a
    // boolean.
    EXPECT_NE(Run("Util.IsGameSuspend = 1").find("boolean expected, got number"),
              std::string::npos);
    EXPECT_EQ(Run("function Util.Extra() return 1 end"), "");  // scripts may extend
    EXPECT_EQ(Eval("Util.Extra()").AsInteger(), 1);
}

TEST_F(ClassBinderTest, DestroyedHandleIsAClearLuaError) {
    EXPECT_EQ(Run("kept = Thing.Find('Hero'); Thing.Destroy(kept)"), "");
    // A method, a read, a write and passing the handle as an argument each have to notice that the
    // object is gone.
    for (const char* code :
         {"kept:Damage(1)", "local n = kept.name", "kept.hp = 3", "Thing.Destroy(kept)"}) {
        std::string error = Run(code);
        EXPECT_NE(error.find("Attempt to use destroyed Thing 'Hero'"), std::string::npos)
            << code << ": " << error;
    }
    // tostring is the exception and does not raise, so a dead handle can still be printed in a
    // message.
    EXPECT_EQ(Eval("tostring(kept)").AsString(), "Thing (destroyed)");
    EXPECT_EQ(Eval("boss.name").AsString(), "Dragon");  // the host went on
}

TEST_F(ClassBinderTest, OneLuaIdentityPerObject) {
    EXPECT_TRUE(Eval("Thing.Find('Hero') == hero").AsBool());
    // rawequal skips metamethods, so this proves that both names hold the very same userdata, not
    // two that compare equal.
    EXPECT_TRUE(Eval("rawequal(Thing.Find('Dragon'), boss)").AsBool());
    EXPECT_FALSE(Eval("hero == boss").AsBool());
    // The entry survives the collection because the global hero still holds its key. Finding it
    // again through Thing.Find needs the same userdata to come back.
    EXPECT_EQ(Run("t = setmetatable({}, {__mode = 'k'}); t[hero] = 1; collectgarbage()"), "");
    EXPECT_EQ(Eval("t[Thing.Find('Hero')]").AsInteger(), 1);
}

TEST_F(ClassBinderTest, DerivedHandleHasBaseMembersAndPassesAsBase) {
    EXPECT_EQ(Run("boss:Enrage(); boss:Damage(4); boss.hp = boss.hp + 1"), "");
    // boss is kept as a Thing pointer; the cast is right because SetUp made it with Make<Boss>.
    EXPECT_EQ(static_cast<Boss*>(boss)->rage, 1);
    // 10 - 4 + 1 = 7, through a method and a property that were bound for Thing.
    EXPECT_EQ(boss->hp, 7);
    EXPECT_EQ(Run("Thing.Destroy(boss)"), "");
    EXPECT_EQ(world.things.count(2), 0u);
    // Inheritance goes one way: a plain Thing does not get the members of Boss.
    EXPECT_NE(Run("hero:Enrage()").find("attempt to call method 'Enrage'"), std::string::npos);
}

TEST_F(ClassBinderTest, ValueTypesAreCopiedIntoUserdata) {
    // 3, 4 and 0 give the square root of 9 + 16, which is 5.
    EXPECT_EQ(Eval("Vec3.New(3, 4, 0):Length()").AsNumber(), 5);
    EXPECT_EQ(Run("a = Vec3.New(1, 2, 3); b = a; b.x = 10"), "");
    EXPECT_EQ(Eval("a.x").AsNumber(), 10);  // same userdata
    // Two separate userdata are equal when their fields are, unlike handles, which stand for one
    // object.
    EXPECT_TRUE(Eval("Vec3.New(1, 2, 3) == Vec3.New(1, 2, 3)").AsBool());
    EXPECT_FALSE(Eval("Vec3.New(1, 2, 3) == Vec3.New(1, 2, 4)").AsBool());
    EXPECT_EQ(Eval("(Vec3.New(1, 2, 3) + Vec3.New(1, 1, 1)).z").AsNumber(), 4);
}

// Fields are found by the identity of their key: a name built at run time is the same
// name, and a key of another type is no field (nil to read, an error naming its type to
// write), on value and handle classes alike.
TEST_F(ClassBinderTest, FieldKeysMadeAtRunTimeOrOfOtherTypes) {
    // v is a global because later chunks read it again; k is local and gone after this one.
    EXPECT_EQ(Run("v = Vec3.New(1, 2, 3); local k = 'x' .. ''; v[k] = 7; hero['h' .. 'p'] = 4"),
              "");
    // 7 from v.x plus 4 from hero.hp makes 11, with both names put together at run time.
    EXPECT_EQ(Eval("v['' .. 'x'] + hero[('xhp'):sub(2)]").AsNumber(), 11);
    EXPECT_EQ(hero->hp, 4);
    for (const char* object : {"v", "hero"}) {
        for (const char* key : {"1", "{}", "true", "Vec3.New(0, 0, 0)"}) {
            // Builds a whole statement for a function body, so the comparison with nil is made in
            // Lua and Eval gets a plain boolean.
            std::string read = std::string("return ") + object + "[" + key + "] == nil";
            EXPECT_TRUE(Eval(std::string("(function() ") + read + " end)()").AsBool())
                << object << "[" << key << "]";
        }
        // The key's type in brackets takes the place of a field name in the message, because these
        // keys have no text to show.
        const std::pair<const char*, const char*> writes[] = {
            {"1", "(number)"}, {"{}", "(table)"}, {"true", "(boolean)"}};
        for (const auto& [key, text] : writes) {
            std::string error = Run(std::string(object) + "[" + key + "] = 1");
            EXPECT_NE(error.find(std::string("has no field '") + text + "'"), std::string::npos)
                << object << "[" << key << "]: " << error;
        }
    }
    // Still 7 from the first line: the refused writes changed nothing.
    EXPECT_EQ(Eval("v.x").AsNumber(), 7);
}

TEST_F(ClassBinderTest, OverloadsByArityTypeAndNumberKind) {
    struct Case {
        const char* expression;
        LuaValue expected;
    } cases[] = {
        {"Util.Random(1, 6)", 1006},      // whole numbers: the integer form
        {"Util.Random(1.0, 6.0)", 1006},  // still whole
        {"Util.Random(1, 6.5)", 7.75},    // one fraction: the float form
        {"Util.Random(0.5, 1)", 1.75},    {"Util.Describe(5)", "int"},
        {"Util.Describe('5')", "string"},  // no string-to-number mix in overloads
    };
    // The integer form is chosen by value and not by how the number is written, so 1.0 and 6.0
    // give 1006. One fraction moves the whole call to the float form: 0.5 + 1 + 0.25 = 1.75.
    for (const auto& c : cases) {
        EXPECT_EQ(Eval(c.expression), c.expected) << c.expression;
    }
    // When no overload fits, the message lists the types that were passed, not the fault of a
    // single argument.
    std::string error = Run("Util.Random('a', {})");
    EXPECT_NE(error.find("no overload of 'Random' takes (string, table)"), std::string::npos)
        << error;
}

TEST_F(ClassBinderTest, ArgumentErrorsNameTheArgumentAndFunction) {
    // hero.Damage(5) has a dot instead of a colon, so 5 lands in the place of the object and is
    // argument 1. With t:Damage(1) the wrong object came through a method call, and Lua's wording
    // for a bad self applies.
    struct Case {
        const char* code;
        const char* message;
    } cases[] = {
        {"Util.Doubled(nil)", "bad argument #1 to 'Doubled' (table expected, got nil)"},
        {"Util.Doubled({1, 'x'})",
         "bad argument #1 to 'Doubled' (number expected, got string at index 2)"},
        {"hero:Damage()", "bad argument #1 to 'Damage' (number expected, got no value)"},
        {"hero.Damage(5)", "bad argument #1 to 'Damage' (Thing expected, got number)"},
        {"local t = {Damage = hero.Damage}; t:Damage(1)",
         "calling 'Damage' on bad self (Thing expected, got table)"},
        {"Thing.Destroy(Vec3.New(1, 2, 3))",
         "bad argument #1 to 'Destroy' (Thing expected, got Vec3)"},
        {"Util.Doubled({1e300})", "number out of range"},
        {"Util.Marked({[1] = {}})", "string expected, got table"},
        {"hero.hp = 'lots'", "bad value for field 'hp' of Thing (number expected, got string)"},
        {"hero.mana = 1", "Thing has no field 'mana'"},
    };
    for (const auto& c : cases) {
        std::string error = Run(c.code);
        EXPECT_NE(error.find(c.message), std::string::npos) << c.code << "\n  got: " << error;
        // The error must point at the script's line, not just say what was wrong.
        EXPECT_NE(error.find("test:1:"), std::string::npos) << c.code << ": position missing";
    }
}

TEST_F(ClassBinderTest, ArraysAreOneBasedTables) {
    EXPECT_EQ(Run("out = Util.Doubled({1, 2, 3})"), "");
    EXPECT_EQ(Eval("#out").AsInteger(), 3);
    // out is 2, 4, 6, so 2 + 6 * 10 = 62. Counting from 0 would give another sum.
    EXPECT_EQ(Eval("out[1] + out[3] * 10").AsInteger(), 62);
    EXPECT_EQ(Eval("#Util.Doubled({})").AsInteger(), 0);
}

TEST_F(ClassBinderTest, MapsAreTablesByKey) {
    EXPECT_EQ(Run("out = Util.Marked({[3] = 'c', [1] = 'a'})"), "");
    // Marked multiplies keys by 10 and adds "!", so 3 and 1 come back as 30 and 10. A binding that
    // packed the values into an array would lose those keys.
    EXPECT_EQ(Eval("out[30] .. out[10]").AsString(), "c!a!");
    EXPECT_EQ(Eval("out[3] == nil and next(Util.Marked({})) == nil").AsBool(), true);
}

TEST_F(ClassBinderTest, CppExceptionsBecomeLuaErrors) {
    std::string error = Run("Util.Throws(1)");
    EXPECT_NE(error.find("bad thing in C++"), std::string::npos) << error;
    // The exception is an ordinary Lua error to the script, so pcall can catch it and the script
    // goes on.
    EXPECT_NE(Eval("select(2, pcall(Util.Throws, 1))").AsString().find("bad thing in C++"),
              std::string::npos);
    // A Lua error raised inside a bound call (here by a callback) is not mistaken for C++.
    ClassBinder<NoInstances>(lua.Raw(), "Host").Static("Run", [](LuaFunction f) {
        // A failed callback gives an empty result instead of raising through the C++ body, so the
        // call returns -1 and the error goes to the log.
        return f.CallAs<int>().value_or(-1);
    });
    EXPECT_EQ(Eval("Host.Run(function() error('inner') end)").AsInteger(), -1);
    EXPECT_TRUE(log.Contains("inner"));
    // Nor is one raised by the Lua API inside the body: it passes through as it is, and
    // the body's C++ objects are destroyed on the way out (both runtimes unwind as C++).
    struct Flag {
        bool* set;
        ~Flag() { *set = true; }
    };
    bool destroyed = false;
    lua_State* L = lua.Raw();
    ClassBinder<NoInstances>(L, "Host").Static("Raise", [L, &destroyed]() {
        Flag flag{&destroyed};
        // Does not return. The line after it gives the lambda its return type and is not reached.
        luaL_error(L, "raised by the API");
        return 0;
    });
    error = Eval("select(2, pcall(Host.Raise))").AsString();
    // The message has no position in front because pcall, a C function, called Raise directly and
    // there is no Lua line to name.
    EXPECT_EQ(error, "raised by the API");
    EXPECT_TRUE(destroyed);
}

TEST_F(ClassBinderTest, EnumsAndApiListing) {
    EXPECT_EQ(Eval("Util.ModeValue(1)").AsInteger(), 1);
    // The listing is made from the bound C++ types: a pointer result is marked with ? because it
    // may be nil, and the object a method is called on is left out of its parameters.
    std::string api = lua.DumpLuaApi();
    for (const char* line :
         {"## Boss", "Inherits Thing.", "## Util", "- `Thing:Damage(integer)`",
          "- `Util.Random(integer, integer) -> integer`",
          "- `Util.Random(number, number) -> number`", "- `Util.DataPath: string (read-only)`",
          "- `Util.IsGameSuspend: boolean`", "- `Thing.hp: integer`",
          "- `Vec3.New(number, number, number) -> Vec3`", "- `Thing.Find(string) -> Thing?`"}) {
        EXPECT_NE(api.find(line), std::string::npos) << line << "\n" << api;
    }
    // Thing was bound before Boss, so the listing does not follow the order of binding.
    EXPECT_LT(api.find("## Boss"), api.find("## Thing"));
}

TEST_F(ClassBinderTest, DocLinesGoToTheEntryJustBound) {
    lua_State* L = lua.Raw();
    // Doc before any member describes the class itself; after a member it describes that member.
    // Sum and Silent have no Doc behind them and must turn up as undocumented.
    ClassBinder<NoInstances>(L, "Docs")
        .Doc("What Docs is.")
        .Static("Plain", [] { return 1; })
        .Doc("One plain call.")
        .Static<&Add>("Sum")
        .StaticField("Count", [] { return 3; })
        .Doc("How many.")
        .Static("Silent", [] {});
    // The line follows Pick and belongs to it, so the class Over stays undocumented even though
    // its one member is not.
    ClassBinder<NoInstances>(L, "Over").Static("Pick", [](int a) { return a; }).Doc("Picks.");
    // A free function has no chain to hang a Doc on, so its line is passed as the last argument.
    BindFunction(
        L, "documentedGlobal", [] {}, "A global one.");
    ApiListing* api = ApiOf(L);
    ASSERT_NE(api, nullptr);
    std::string listing = api->Markdown("Intro text.");
    for (const char* line : {"\nIntro text.\n", "## Docs\n\nWhat Docs is.\n",
                             "- `Docs.Plain() -> integer` — One plain call.\n",
                             "- `Docs.Count: integer (read-only)` — How many.\n",
                             "- `documentedGlobal()` — A global one.\n"}) {
        EXPECT_NE(listing.find(line), std::string::npos) << line << "\n" << listing;
    }
    // Classes are reported by bare name, members as the class, a colon and the full signature. The
    // lookups below need those exact texts.
    std::vector<std::string> missing = api->Undocumented();
    auto has = [&](const std::string& name) {
        return std::find(missing.begin(), missing.end(), name) != missing.end();
    };
    // Left without a line: Sum and Silent, and Over (its line went to Pick); every class
    // the fixture bound before has none either.
    EXPECT_TRUE(has("Docs: Docs.Sum(Vec3, Vec3) -> Vec3"));
    EXPECT_TRUE(has("Docs: Docs.Silent()"));
    EXPECT_TRUE(has("Over"));
    EXPECT_TRUE(has("Thing"));
    EXPECT_FALSE(has("Docs"));
    EXPECT_FALSE(has("Docs: Docs.Plain() -> integer"));
    EXPECT_FALSE(has("Over: Over.Pick(integer) -> integer"));
    EXPECT_FALSE(has("Globals: documentedGlobal()"));
}

}  // namespace
}  // namespace luahost::test

namespace luahost::test {
namespace {

TEST_F(ClassBinderTest, AMemberBoundAfterFirstUseIsFound) {
    // Writes a field before the new members are bound, so that Thing has already been in use by
    // then.
    ASSERT_EQ(Run("hero.hp = 5"), "");
    int armor = 0;
    // A second binder for the same name adds to the class. The handle in hero was pushed long
    // before and must see the additions, and hp must still work: 5 + 2 = 7.
    ClassBinder<Thing>(lua.Raw(), "Thing")
        .Property(
            "armor", [&armor](const Thing&) { return armor; },
            [&armor](Thing&, int value) { armor = value; })
        .Method("Heal", [](Thing& t, int n) { t.hp += n; });
    EXPECT_EQ(Run("hero.armor = 3 hero:Heal(2) assert(hero.armor == 3)"), "");
    EXPECT_EQ(armor, 3);
    EXPECT_EQ(hero->hp, 7);
    EXPECT_NE(Run("hero.armour = 1").find("Thing has no field 'armour'"), std::string::npos);
}

// A value class whose property getter calls back into Lua, nesting until the host refuses.
struct Probe {};

TEST_F(ClassBinderTest, ACallRefusedInsideAPropertyGetterIsThatReadsError) {
    // The bound lambdas hold a reference to this local, so scripts must not use SetCallback or
    // deep once the test body has ended.
    LuaFunction callback;
    // Reading deep calls the callback, which reads deep again. The refused call comes back empty,
    // so that getter gives -1; Lua counts -1 as true, so "p.deep and 1" gives 1 in the callback
    // above, and the outermost read ends as 1.
    ClassBinder<Probe>(lua.Raw(), "Probe")
        .Constructor<>()
        .Static("SetCallback", [&callback](LuaFunction f) { callback = std::move(f); })
        .Property("deep",
                  [&callback](const Probe&) { return callback.CallAs<int>().value_or(-1); });
    // The deepest read raises the refusal in its callback, which fails (logged, with the
    // script's position); the reads above it go on.
    EXPECT_EQ(Run(R"(
        p, depth = Probe.New(), 0
        Probe.SetCallback(function()
            depth = depth + 1
            return p.deep and 1
        end)
        assert(p.deep == 1)
        assert(depth > 80 and depth <= 90, depth)
    )"),
              "");
    bool raised = false;
    for (const auto& entry : log.Entries()) {
        // Both parts must be in the same entry: the script position shows that the refusal was
        // raised inside the callback, and the limit shows that it was the nesting that stopped it.
        raised = raised || (entry.text.find("Lua callback: test:") != std::string::npos &&
                            entry.text.find("nested more than 90 deep") != std::string::npos);
    }
    EXPECT_TRUE(raised) << "the refusal is the deepest read's Lua error, not an unclaimed one";
    // Lets go of the Lua function while the state is still open.
    callback.Release();
}

}  // namespace
}  // namespace luahost::test
