/*
 * Runs the Util table as scripts see it, mostly inside the Lua state of a registered LuaManager.
 * The fixture binds GameObject, Marker and Util through a binder and opens the state; each test
 * then runs Lua snippets whose asserts do the checking, or compares the text of the error a
 * snippet raises. C++ and Lua share values through globals, and both sides use the fixture's
 * folders, random generator, type registry and scene. Messages that reach the log and not the
 * script are read from the captured log.
 */
#include "util/lua/UtilLua.h"

#include <gtest/gtest.h>

#include <sys/stat.h>

#include <filesystem>
#include <fstream>

#include "engine/core/Random.h"
#include "engine/loop/Engine.h"
#include "engine/reflect/TypeRegistry.h"
#include "luahost/Binding.h"
#include "luahost/engine/EngineHandles.h"
#include "luahost/engine/EngineLua.h"
#include "luahost/managers/LuaManager.h"
#include "luahost/registry/ManagerRegistry.h"
#include "support/LuaSnippets.h"
#include "support/TempDir.h"
#include "util/Util.h"

namespace luagame {
namespace {

using luahost::testing::LuaErrorOf;

// A component Util.Add can make.
class Marker : public engine::Component {
public:
    // The class binder, the type registry and the scripts' Util.Add all use this same name.
    const char* TypeName() const override { return "Marker"; }
    bool WantsUpdate() const override { return false; }
};

}  // namespace
}  // namespace luagame

// A specialisation must stand in a namespace that encloses the template's own, so the luagame
// namespaces are closed around it. It also has to come before the fixture, whose
// ClassBinder<Marker> uses it.
template <>
struct luahost::HandleTraits<luagame::Marker> : luahost::EngineObjectHandle<luagame::Marker> {};

namespace luagame {
namespace {

// Util in the state of a registered LuaManager, as the game has it.
class UtilLuaTest : public ::testing::Test {
protected:
    // The binder is handed over before OpenState, so the state that opens already has its classes.
    // Marker is bound after the game objects because it names engine::Component as its base, and
    // it is also entered in types, where Util.Add looks a component up by name.
    void SetUp() override {
        // Many of these tests provoke errors on purpose; the messages are read from the captured
        // log instead of stderr.
        engine::Log::SetStderrEnabled(false);
        folders.dataFolderOverride = dir.File("data/");
        auto& registry = luahost::ManagerRegistry::Of(engine.scene());
        lua = &registry.AddManager<luahost::LuaManager>("LuaManager");
        lua->AddBinder([this](lua_State* L) {
            luahost::BindGameObjects(L, engine.scene());
            luahost::ClassBinder<Marker>(L, "Marker").Base<engine::Component>();
            BindUtil(L, UtilLuaContext{folders, &random, &engine.scene(), &types});
        });
        engine::Reflect<Marker>("Marker", types);
        ASSERT_TRUE(lua->OpenState());
    }
    ::testing::AssertionResult Run(std::string_view code) {
        return luahost::testing::RunLua(lua->state(), log, code);
    }
    // Gives the text of the Lua error, or "(no error)" when the code runs through, so a table of
    // cases can also expect success.
    std::string ErrorOf(std::string_view code) { return LuaErrorOf(lua->state(), code); }

    engine::CapturedLog log;
    testsupport::TempDir dir;
    PlatformFolders folders;
    // The random test builds its own generator with this same seed, 42; change both together.
    engine::Random random{42};
    engine::TypeRegistry types;
    // Members are destroyed in reverse order, so the engine, and with it the registry's
    // LuaManager, goes before the folders, random generator and type registry that Util was bound
    // to.
    engine::Engine engine;
    luahost::LuaManager* lua = nullptr;
};

TEST_F(UtilLuaTest, RandomTakesTheIntegerFormWhenBothBoundsAreWhole) {
    // A second generator with the fixture's seed repeats the script's calls in the same order, one
    // whole-number draw and then one float draw each round. Leaving out the first, whose result is
    // not kept, could put the two sequences out of step.
    engine::Random expected(42);
    std::vector<float> floats;
    for (int i = 0; i < 20; ++i) {
        Util::Random(expected, 1, 2);
        floats.push_back(Util::Random(expected, 1.0f, 2.5f));
    }
    ASSERT_TRUE(Run(R"(
        draws = {}
        for i = 1, 20 do
            assert(Util.Random(1, 2) == 1, "integers: max is exclusive")
            draws[i] = Util.Random(1, 2.5)
        end
        for i = 1, 50 do
            local n = Util.Random(0, 10)
            assert(n == math.floor(n) and n >= 0 and n < 10)
        end
    )"));
    lua_State* L = lua->state().Raw();
    lua_getglobal(L, "draws");
    for (int i = 0; i < 20; ++i) {
        // Lua arrays start at 1, hence i + 1. The value is pushed above the table and popped each
        // round, so the table is back at -1 for the next; the last pop removes the table itself.
        lua_rawgeti(L, -1, i + 1);
        EXPECT_FLOAT_EQ(static_cast<float>(lua_tonumber(L, -1)), floats[i]) << i;
        lua_pop(L, 1);
    }
    lua_pop(L, 1);
}

TEST_F(UtilLuaTest, ConversionsAndTheirErrors) {
    // Int rounds a half to the even neighbour, so 2.5 gives 2 and 3.5 gives 4. Float keeps two
    // decimals, compared with a tolerance because a float widened to a Lua number is not exactly
    // 0.12. The first Long text is 2^53 + 1, the smallest whole number a double cannot hold. Uid
    // gives what follows the last underscore, or the whole text if there is none.
    EXPECT_TRUE(Run(R"(
        assert(Util.Int(2.5) == 2 and Util.Int(3.5) == 4 and Util.Int("12") == 12)
        assert(Util.Long("-7") == -7 and Util.Long(1e12) == 1e12)
        -- Past 2^53 the result is a 64-bit integer (cdata, or a box without ffi), exact
        -- to the last digit.
        assert(tostring(Util.Long("9007199254740993")) == "9007199254740993LL")
        assert(tostring(Util.Long("-9223372036854775808")) == "-9223372036854775808LL")
        assert(math.abs(Util.Float(0.125) - 0.12) < 1e-6 and math.abs(Util.Float("2.345") - 2.35) < 1e-6)
        assert(Util.Uid("a_b_c") == "c" and Util.Uid("abc") == "abc")
        assert(Util.md5("") == "d41d8cd98f00b204e9800998ecf8427e")
    )"));
    // Each pair is a script and a part of the error it must raise. 3e10 is a proper number but
    // past the int maximum of 2147483647, while a boolean is refused by its type before any
    // conversion.
    const std::pair<const char*, const char*> cases[] = {
        {"Util.Int('abc')", "Int(): \"abc\" is not a number"},
        {"Util.Float('1.5x')", "is not a number"},
        {"Util.Long('')", "is not a number"},
        {"Util.Int(3e10)", "out of range"},
        {"Util.Int(true)", "no overload of 'Int'"},
        {"Util.md5file('/nonexistent/file')", "md5file() fail, error:"},
    };
    for (const auto& [code, message] : cases) {
        std::string error = ErrorOf(code);
        EXPECT_NE(error.find(message), std::string::npos) << code << ": " << error;
    }
    // The temporary stream closes at the end of the statement, so the script finds all three bytes
    // in the file.
    std::ofstream(dir.File("a.txt")) << "abc";
    lua_pushstring(lua->state().Raw(), dir.File("a.txt").c_str());
    lua_setglobal(lua->state().Raw(), "file");
    EXPECT_TRUE(Run(R"(
        assert(Util.md5file(file) == "900150983cd24fb0d6963f7d28e17f72")
        assert(Util.GetFileText(file) == "abc")
    )"));
}

TEST_F(UtilLuaTest, FileReadersRefuseWhatIsNotABoundedRegularFile) {
    std::filesystem::create_directories(dir.File("folder"));
    // Opening a pipe to read normally waits for a writer, and none comes here, so a reader that
    // did not refuse it would hang the test.
    ASSERT_EQ(::mkfifo(dir.File("fifo").c_str(), 0600), 0);
    // Sparse: one byte past each limit costs no disk.
    for (const auto& [name, size] : {std::pair{"big-text", Util::kMaxFileTextBytes + 1},
                                     std::pair{"big-file", Util::kMaxDigestFileBytes + 1}}) {
        // Writing one byte creates the file; resize_file then stretches it to one byte past the
        // limit, leaving a hole where the system supports it.
        std::ofstream(dir.File(name)).put('x');
        std::filesystem::resize_file(dir.File(name), size);
    }
    struct Case {
        std::string path;
        std::string reason;
        bool digestToo;  // md5file refuses it as well
    };
    // big-text is too long to be read as text but within the digest limit, so it alone is not
    // expected to fail in md5file, and it is hashed at the end of the test.
    const std::vector<Case> cases = {
        {"/dev/zero", "is a device, not a regular file", true},
        {dir.File("folder"), "is a folder, not a regular file", true},
        {dir.File("fifo"), "is a pipe or socket, not a regular file", true},
        {dir.File("big-text"), "larger than the limit of", false},
        {dir.File("big-file"), "larger than the limit of", true},
        {dir.File("missing"), "No such file or directory", true},
    };
    for (const auto& c : cases) {
        // Long brackets take the path without escapes; it must not contain two closing brackets in
        // a row.
        const std::string quoted = "[[" + c.path + "]]";
        std::string error = ErrorOf("return Util.GetFileText(" + quoted + ")");
        EXPECT_NE(error.find("GetFileText() cannot read " + c.path + ": " + c.reason),
                  std::string::npos)
            << c.path << ": " << error;
        if (c.digestToo) {
            error = ErrorOf("return Util.md5file(" + quoted + ")");
            // md5file puts its own prefix before the path but gives the same reason, so both
            // readers are held to one set of texts.
            EXPECT_NE(error.find("md5file() fail, error:" + c.path + ": " + c.reason),
                      std::string::npos)
                << c.path << ": " << error;
        }
    }
    // Below the digest limit a large file is still hashed.
    lua_pushstring(lua->state().Raw(), dir.File("big-text").c_str());
    lua_setglobal(lua->state().Raw(), "big");
    EXPECT_TRUE(Run(R"(assert(#Util.md5file(big) == 32))"));
}

TEST_F(UtilLuaTest, PathsAndStateAreFieldsOfTheUtilTable) {
    // The path is worked out in C++ from the same folders the binding was given, so the script's
    // field is compared with a value that did not pass through Lua.
    lua_pushstring(lua->state().Raw(), Util::DataPath(folders).c_str());
    lua_setglobal(lua->state().Raw(), "expected");
    EXPECT_TRUE(Run(R"(
        assert(Util.DataPath == expected and expected:sub(-1) == "/")
        assert(type(Util.NetAvailable) == "boolean" and type(Util.IsWifi) == "boolean")
        assert(Util.GetTime() > 1.6e12 and Util.CheckEnvironment() and Util.CheckRuntimeFile() == 0)
        Util.Log("from lua")
        Util.LogWarning("careful")
    )"));
    EXPECT_TRUE(log.Contains(engine::LogLevel::Info, "from lua"));
    EXPECT_TRUE(log.Contains(engine::LogLevel::Warning, "careful"));
    // The paths are read as fields, not called, and assigning to one must raise an error instead
    // of hiding the real value.
    EXPECT_NE(ErrorOf("Util.DataPath = 'x'").find("read-only"), std::string::npos);
}

TEST_F(UtilLuaTest, CallMethodReturnsTheResultsAsAnArray) {
    // All results come back in one table, so Sum gives {5, "sum"}. A missing module, a missing
    // function or an error inside the function gives nil, and the script goes on. The final count
    // of 2 stands for the first call and the one in the coroutine.
    EXPECT_TRUE(Run(R"(
        calls = 0
        Game = {}
        function Game.Sum(a, b) calls = calls + 1; return a + b, "sum" end
        function Game.Fail() error("inside Fail") end
        local r = Util.CallMethod("Game", "Sum", 2, 3)
        assert(#r == 2 and r[1] == 5 and r[2] == "sum")
        assert(Util.CallMethod("Game", "Missing") == nil)
        assert(Util.CallMethod("Nope", "Missing") == nil)
        assert(Util.CallMethod("Game", "Fail") == nil)
        -- A dotted module name is looked up level by level, as the host's own calls are.
        Game.Level = {Inner = {Twice = function(x) return x * 2 end}}
        assert(Util.CallMethod("Game.Level.Inner", "Twice", 21)[1] == 42)
        assert(Util.CallMethod("Game.Nowhere", "Twice", 1) == nil)
        -- also from a coroutine, as --script runs
        local co = coroutine.create(function()
            local r = Util.CallMethod("Game", "Sum", 1, 1)
            coroutine.yield(r[1])
        end)
        local ok, two = coroutine.resume(co)
        assert(ok and two == 2)
        assert(calls == 2)
    )"));
    // As the script only gets nil, the log is the one place that tells a missing function from one
    // that failed, the latter with its traceback.
    EXPECT_TRUE(log.Contains(engine::LogLevel::Error, "Game.Missing not found"));
    EXPECT_TRUE(log.Contains(engine::LogLevel::Error, "inside Fail"));
    EXPECT_TRUE(log.Contains("stack traceback"));
}

// Each host call back into Lua costs C stack: recursion through the host ends at a
// bounded depth in a Lua error raised in the script whose host call went too deep, so its
// pcall returns false with the reason; the count unwinds so later calls work.
TEST_F(UtilLuaTest, RecursionThroughCallMethodEndsInALuaErrorInTheCaller) {
    // Rec.go calls itself through the host until a call is refused. Its pcall catches that in the
    // deepest go, so the go functions above see a normal return and exactly one refusal is noted.
    // The second round would stop earlier if the first had left the count raised. Rec, Plain and
    // Shallow are globals because CallMethod finds its module by name.
    EXPECT_TRUE(Run(R"(
        Rec = { depth = 0, deepest = 0, refused = {} }
        function Rec.go()
            Rec.depth = Rec.depth + 1
            Rec.deepest = math.max(Rec.deepest, Rec.depth)
            local ok, err = pcall(Util.CallMethod, "Rec", "go")
            if not ok then
                Rec.refused[#Rec.refused + 1] = {depth = Rec.depth, err = err}
            end
            Rec.depth = Rec.depth - 1
            return "back"
        end
        -- A script's own debug hook stays as it was.
        local hook = function() end
        debug.sethook(hook, "", 100000)
        for round = 1, 2 do
            Rec.deepest, Rec.refused = 0, {}
            assert(Util.CallMethod("Rec", "go")[1] == "back")
            assert(Rec.depth == 0)
            assert(Rec.deepest > 80 and Rec.deepest <= 90, Rec.deepest)
            assert(#Rec.refused == 1, "one refusal, got " .. #Rec.refused)
            assert(Rec.refused[1].depth == Rec.deepest, "raised in the deepest caller")
            assert(Rec.refused[1].err:find("nested more than 90 deep", 1, true),
                   Rec.refused[1].err)
        end
        assert(debug.gethook() == hook)
        debug.sethook()
        -- Uncaught, it ends the deepest call only (logged); the calls above it go on.
        Plain = { depth = 0 }
        function Plain.go()
            Plain.depth = Plain.depth + 1
            Util.CallMethod("Plain", "go")
            return "back"
        end
        assert(Util.CallMethod("Plain", "go")[1] == "back")
        -- from a coroutine too, as --script runs
        Rec.refused = {}
        local co = coroutine.create(function() return Util.CallMethod("Rec", "go")[1] end)
        local ok, r = coroutine.resume(co)
        assert(ok and r == "back", tostring(r))
        assert(#Rec.refused == 1 and Rec.refused[1].err:find("nested more than 90 deep", 1, true))
        Shallow = { go = function() return 1 end }
        assert(Util.CallMethod("Shallow", "go")[1] == 1)
        assert(pcall(Util.CallMethod, "Shallow", "go"), "the mark is gone")
    )"));
    // Plain has no pcall, so the refusal ends its deepest go and is logged by the host call that
    // ran it; the callers further up still return "back".
    EXPECT_TRUE(log.Contains(engine::LogLevel::Error, "nested more than 90 deep"));
    EXPECT_FALSE(log.Contains("C stack overflow")) << "the host refuses before the runtime does";
}

TEST_F(UtilLuaTest, WithoutALuaManagerCallMethodAndClearMemoryDoNothing) {
    // Util bound into a state of its own, in a scene without a registry.
    engine::Engine bare;
    // Declared after the bare engine and so closed before it, while the scene handed to Util still
    // exists.
    luahost::LuaState state;
    ASSERT_TRUE(state.Start());
    // No type registry is given, which is enough here because the snippet adds no component by
    // name.
    BindUtil(state.Raw(), UtilLuaContext{folders, &random, &bare.scene(), nullptr});
    // The only reference to weak[1] is a weak one, so a full collection would empty it. Automatic
    // collection is stopped first; otherwise it could clear the entry by chance and blur what
    // ClearMemory did.
    EXPECT_TRUE(luahost::testing::RunLua(state, log, R"(
        called = false
        Game = { Go = function() called = true end }
        assert(Util.CallMethod("Game", "Go") == nil and not called)
        collectgarbage("stop")
        weak = setmetatable({}, {__mode = "v"})
        weak[1] = {}
        Util.ClearMemory()
        assert(weak[1] ~= nil, "no LuaManager: nothing collected")
    )"));
    // The same steps in the fixture's state, which has a LuaManager, must empty the entry. This
    // shows that the first half passed for want of a manager and not because the object could not
    // be collected.
    EXPECT_TRUE(Run(R"(
        collectgarbage("stop")
        weak = setmetatable({}, {__mode = "v"})
        weak[1] = {}
        Util.ClearMemory()
        assert(weak[1] == nil, "collected through the LuaManager")
    )"));
}

TEST_F(UtilLuaTest, ObjectsByPathAndComponentsByTypeName) {
    // Child follows a path downwards and Peer looks among the children of the same parent, so
    // Root, which has none, gives nil. Adding a second Marker replaces the first, so GetComponent
    // returns the new one. ClearChild leaves A and C counted for now; B is not a direct child of
    // Root. A nil object gives nil and no error.
    EXPECT_TRUE(Run(R"(
        local root = GameObject.New("Root")
        local a = GameObject.New("A")
        local b = GameObject.New("B")
        a.transform:SetParent(root.transform)
        b.transform:SetParent(a.transform)
        assert(rawequal(Util.Child(root, "A/B"), b) and rawequal(Util.Child(root.transform, "A"), a))
        assert(Util.Child(root, "A/C") == nil and Util.Child(nil, "A") == nil)
        local c = GameObject.New("C")
        c.transform:SetParent(root.transform)
        assert(rawequal(Util.Peer(a, "C"), c) and Util.Peer(root, "A") == nil)
        assert(rawequal(Util.Get(root, "A/B", "Transform"), b.transform))
        assert(Util.Get(root, "A/X", "Transform") == nil and Util.Get(nil, "A", "Transform") == nil)
        local first = Util.Add(b, "Marker")
        local second = Util.Add(b.transform, "Marker")
        assert(not rawequal(first, second) and rawequal(b:GetComponent("Marker"), second))
        assert(Util.Add(nil, "Marker") == nil)
        Util.ClearChild(root)
        assert(root.transform.childCount == 2, "children stay until the frame ends")
    )"));
    // A path that leads nowhere gives nil when the start is a GameObject or a Transform, but is an
    // error when it is another component such as Marker. These cases must run before the next
    // frame, as they still look up Root/A/B, which ClearChild has already marked.
    const std::pair<const char*, const char*> cases[] = {
        {"Util.Get(GameObject.Find('Root').transform, 'Nope', 'Transform')", "(no error)"},
        {"Util.Get(GameObject.Find('Root/A/B'):GetComponent('Marker'), 'Nope', 'X')",
         "no object at 'Nope' under 'B'"},
        {"Util.Add(GameObject.Find('Root'), 'Rocket')", "'Rocket' is not a component type"},
    };
    for (const auto& [code, message] : cases) {
        std::string error = ErrorOf(code);
        EXPECT_NE(error.find(message), std::string::npos) << code << ": " << error;
    }
    // The frame carries out the destruction that ClearChild asked for; only after it does the
    // child count drop from 2 to 0.
    engine.Frame();
    EXPECT_TRUE(Run("assert(GameObject.Find('Root').transform.childCount == 0)"));
}

}  // namespace
}  // namespace luagame
