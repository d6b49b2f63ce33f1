// The built binary end to end: --script (run once the game's scripts started),
// --dump-lua-api and a plain headless run.

#include <gtest/gtest.h>

#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "support/Luagame.h"
#include "support/TempDir.h"

namespace luagame {
namespace {

using testsupport::LuagameRun;

// Each test gets its own temporary folder, and runs within one test share it. That is how a second
// run can see what the first one saved.
class LuagameBinaryTest : public ::testing::Test {
protected:
    // The operator for joining argument lists lives in testsupport, while its operands are
    // standard vectors. Argument-dependent lookup would not find it there, so it has to be brought
    // into scope by name.
    LuagameRun Luagame(const std::vector<std::string>& args) {
        using testsupport::operator+;
        return testsupport::RunLuagame(testsupport::HeadlessIn(dir.Path()) + args);
    }
    // Writes the script and returns the flag pair that runs it. The temporary stream closes before
    // the return, so the new process reads a complete file.
    std::vector<std::string> Script(const std::string& name, const std::string& text) {
        std::ofstream(dir.File(name)) << text;
        return {"--script", dir.File(name)};
    }
    testsupport::TempDir dir;
};

TEST_F(LuagameBinaryTest, AScriptThatReturnsExitsZero) {
    LuagameRun r = Luagame(Script("ok.lua", R"(
        assert(Util.md5("abc") == "900150983cd24fb0d6963f7d28e17f72")
        assert(AppConst.AppName == "LuaGame")
        Prefs.SetInt("runs", Prefs.GetInt("runs", 0) + 1)
        local hero = GameObject.New("ScriptHero")
        hero.transform.localPosition = Vector3.New(1, 2, 0)
        -- Waiting inside pcall works on every runtime.
        local ok, waited = pcall(function()
            local from = Time.frameCount
            coroutine.yield()
            coroutine.yield()
            return Time.frameCount - from
        end)
        assert(ok and waited == 2, tostring(waited))
        local start = Time.frameCount
        for i = 1, 5 do coroutine.yield() end
        assert(Time.frameCount == start + 5, "one frame per yield")
        assert(rawequal(GameObject.Find("ScriptHero"), hero) and hero.transform.position.y == 2)
        assert(Game and Game.OnInitOK, "the script runs once the game's scripts started")
        print("script done: " .. (Time.frameCount - start) .. " frames waited")
    )"));
    EXPECT_EQ(r.code, 0) << r.err;
    EXPECT_NE(r.err.find("script done: 5 frames waited"), std::string::npos) << r.Output();
    EXPECT_NE(r.out.find(R"({"summary":)"), std::string::npos) << r.out;
    // The prefs were written durably: a second run sees the first.
    LuagameRun again = Luagame(Script("again.lua", R"(assert(Prefs.GetInt("runs") == 1))"));
    EXPECT_EQ(again.code, 0) << again.err;
}

TEST_F(LuagameBinaryTest, AScriptThatRaisesExitsOneWithItsTraceback) {
    LuagameRun r = Luagame(Script("bad.lua", R"(
local function explode() error("the script broke") end
coroutine.yield()
explode()
)"));
    EXPECT_EQ(r.code, 1);
    EXPECT_NE(r.err.find("bad.lua:2: the script broke"), std::string::npos) << r.err;
    EXPECT_NE(r.err.find("stack traceback"), std::string::npos) << r.err;
    EXPECT_NE(r.err.find("in function 'explode'"), std::string::npos) << r.err;

    // This chunk fails to compile, so none of it runs. It must still give exit code 1 and a
    // message with file and line.
    LuagameRun syntax = Luagame(Script("syntax.lua", "local = 1"));
    EXPECT_EQ(syntax.code, 1);
    EXPECT_NE(syntax.err.find("syntax.lua:1:"), std::string::npos) << syntax.err;
}

// A script may raise any value: the error line says what it was, or what its __tostring
// makes of it, and the run ends with 1 as for any error.
TEST_F(LuagameBinaryTest, AScriptRaisingANonStringErrorObjectExitsOneSayingWhatItRaised) {
    const struct {
        const char* raise;
        const char* logged;
    } cases[] = {
        {"error({})", "failed: (error object is a table value)"},
        {"error(nil)", "failed: (error object is a nil value)"},
        {"error(true)", "failed: (error object is a boolean value)"},
        {"error(setmetatable({}, {__tostring = function() return 'a reason' end}))",
         "failed: a reason"},
        {"error(setmetatable({}, {__tostring = function() return {} end}))",
         "failed: (error object is a table value)"},
        {"error(setmetatable({}, {__tostring = function() error({}) end}))",
         "failed: (error object is a table value)"},
        {"error(42)", "raise.lua:2: 42"},
    };
    for (const auto& c : cases) {
        LuagameRun r = Luagame(Script("raise.lua", std::string("coroutine.yield()\n") + c.raise));
        EXPECT_EQ(r.code, 1) << c.raise << "\n" << r.err;
        EXPECT_NE(r.err.find(c.logged), std::string::npos) << c.raise << "\n" << r.err;
        EXPECT_NE(r.err.find("raise.lua:2: in main chunk"), std::string::npos) << r.err;
    }
}

// A script that takes away the object hosting the Lua state (the managers' object): the
// destruction waits for the end of the frame, so the script's call returns, and the run
// then ends with an error instead of crashing or going on without its script.
TEST_F(LuagameBinaryTest, AScriptThatRemovesItsOwnHostEndsWithAnError) {
    using testsupport::operator+;
    struct Case {
        std::string name;
        std::string code;
        std::string error;
    };
    const std::string game = "ManagerRegistry.GetManager('GameManager')";
    for (const Case& c : std::vector<Case>{
             {"manager_now", "GameObject.DestroyImmediate(" + game + ")", "Lua host went away"},
             {"object_now", "GameObject.DestroyImmediate(" + game + ".gameObject)",
              "the object running it was"},
             {"object_later", "GameObject.Destroy(" + game + ".gameObject)",
              "the object running it was"},
             {"deactivated", game + ".gameObject:SetActive(false)",
              "the object running it was deactivated"},
         }) {
        LuagameRun r = Luagame(Script(c.name + ".lua", c.code + R"(
            print("the call returned")
            while true do coroutine.yield() end
        )") + std::vector<std::string>{"--frames", "300"});
        EXPECT_EQ(r.code, 1) << c.name << "\n" << r.err;
        EXPECT_NE(r.err.find("the call returned"), std::string::npos) << c.name;
        EXPECT_NE(r.err.find(c.error), std::string::npos) << c.name << "\n" << r.err;
    }
}

// A bad flag value never starts a run: a folder as the script once ran as an empty
// script and exited 0, and a NaN time limit ran for ever.
TEST_F(LuagameBinaryTest, BadFlagValuesExitTwoWithTheReason) {
    struct Case {
        std::vector<std::string> args;
        std::string error;
    };
    for (const Case& c : std::vector<Case>{
             {{"--script", "/"}, "luagame: --script /: not a regular file"},
             {{"--script", dir.File("none.lua")},
              "luagame: --script " + dir.File("none.lua") + ": cannot open: no such file"},
             {{"--seconds", "nan"}, "luagame: --seconds takes a number of seconds, not 'nan'"},
             {{"--frames", "10", "--window", "0x0"},
              "luagame: --window sides are 1 to 16384 points, not '0x0'"},
         }) {
        LuagameRun r = Luagame(c.args);
        EXPECT_EQ(r.code, 2) << c.args[1];
        EXPECT_NE(r.err.find(c.error), std::string::npos) << r.err;
        EXPECT_NE(r.err.find("usage: luagame"), std::string::npos) << r.err;
        EXPECT_EQ(r.out, "") << "no run, no summary: " << c.args[1];
    }
}

TEST_F(LuagameBinaryTest, DumpLuaApiListsTheBoundClasses) {
    LuagameRun r = Luagame({"--dump-lua-api"});
    EXPECT_EQ(r.code, 0) << r.err;
    // Each entry is looked up as a substring, so order and neighbouring text do not matter.
    // Entries with a closing bracket pin the full parameter list, while "Util.CallMethod(" leaves
    // its parameters open. A dot marks a call on the class and a colon a call on an instance, as
    // in Lua.
    for (const char* entry :
         {"## GameObject", "`GameObject.New(string?) -> GameObject`", "## Util",
          "`Util.CallMethod(", "## Transform", "## Prefs", "## AppConst",
          // The version check and the content update.
          "`GameManager:CheckIsUnpacking() -> boolean`", "`GameManager:ExcCheckVersion()`",
          "`GameManager:CheckVersion()`", "`GameManager:OnUpdateResource()`",
          "`GameManager:BeginDownload(string, string)`",
          "`GameManager:IsDownOK(string) -> boolean`", "`GameManager:OnUpdateFailed(string)`",
          "`GameManager:OnThreadCompleted(NotiData)`",
          // The Lua host's own managers.
          "`LuaManager:DoFile(string) -> boolean`",
          "`LuaManager:CallFunction(string, any...) -> any[]?`", "`LuaManager:LuaGC()`",
          "`LuaManager:Close()`", "`TimerManager:AddTimerEvent(function?) -> integer`",
          "`TimerManager:RemoveTimerEvent(integer)`", "`TimerManager:StopTimerEvent(integer)`",
          "`TimerManager:ResumeTimerEvent(integer)`",
          "`ThreadManager:AddEvent(ThreadEvent, function?)`",
          "`ObjectPoolManager:CreatePool(string, integer, integer, GameObject)`",
          "`ObjectPoolManager:Get(string) -> GameObject?`",
          "`ObjectPoolManager:Release(string, GameObject)`"}) {
        EXPECT_NE(r.out.find(entry), std::string::npos) << entry;
    }
    EXPECT_EQ(r.out.find("summary"), std::string::npos) << "the listing is all it prints";
}

// Every class and every entry of the listing carries its line of meaning (a binding
// without .Doc(...) fails here, named), and the listing explains what is not a binding.
TEST_F(LuagameBinaryTest, EveryListedClassAndEntryIsExplained) {
    LuagameRun r = Luagame({"--dump-lua-api"});
    ASSERT_EQ(r.code, 0) << r.err;
    std::vector<std::string> lines;
    for (size_t start = 0; start < r.out.size();) {
        size_t end = r.out.find('\n', start);
        end = end == std::string::npos ? r.out.size() : end;
        lines.push_back(r.out.substr(start, end - start));
        start = end + 1;
    }
    std::string missing;
    int entries = 0;
    int classes = 0;
    for (size_t i = 0; i < lines.size(); ++i) {
        const std::string& line = lines[i];
        if (line.rfind("- `", 0) == 0) {
            ++entries;
            size_t close = line.find("` — ", 3);
            if (close == std::string::npos || line.size() <= close + 6) {
                missing += line + "\n";
            }
        } else if (line.rfind("## ", 0) == 0 && line.find(' ', 3) == std::string::npos &&
                   line != "## Globals") {
            ++classes;
            // The heading, a blank line, then its line of meaning.
            const std::string next = i + 2 < lines.size() ? lines[i + 2] : "";
            bool described = !next.empty();
            for (const char* start : {"Inherits ", "Static operations:", "Static fields:",
                                      "Methods:", "Properties:", "## "}) {
                described = described && next.rfind(start, 0) != 0;
            }
            if (!described) {
                missing += line + "\n";
            }
        }
    }
    EXPECT_GT(entries, 1000);
    EXPECT_GT(classes, 100);
    EXPECT_EQ(missing, "") << "classes and entries without a line of meaning: add .Doc(\"...\") "
                              "after the binding (TypeBuilder::Doc / About for reflected types)";
    for (const char* text : {"`Game.OnInitOK()`", "`Version.GetVersion()`", "`Main()`",
                             "## Combat HUD codes", "| 15 | 4 | fox, fox, monkey, bird |",
                             "luagame-input 1\nseed 2749301\n", "key 40 a down\n"}) {
        EXPECT_NE(r.out.find(text), std::string::npos) << text;
    }
}

// The listing is the checked-in one whatever the runtime: a LuaJIT build writes the file,
// a Lua 5.1 build must list exactly the same API.
TEST_F(LuagameBinaryTest, DumpLuaApiIsTheCheckedInListing) {
    LuagameRun r = Luagame({"--dump-lua-api"});
    EXPECT_EQ(r.code, 0) << r.err;
    std::ifstream in(LUAGAME_SOURCE_DIR "/docs/lua-api.md", std::ios::binary);
    ASSERT_TRUE(in) << "docs/lua-api.md";
    std::string listing((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    EXPECT_TRUE(r.out == listing) << "docs/lua-api.md differs from --dump-lua-api";
}

TEST_F(LuagameBinaryTest, AHeadlessRunOfSixtyFramesExitsZero) {
    // With no script given, the frame limit is what ends this run.
    LuagameRun r = Luagame({"--frames", "60"});
    EXPECT_EQ(r.code, 0) << r.err;
    EXPECT_NE(r.out.find(R"({"summary":{"frames":60)"), std::string::npos) << r.out;
}

// What a script logs is printed one line each: a NUL in it is escaped, and a run of one
// repeated line is printed once with a count line where the run ends.
TEST_F(LuagameBinaryTest, ScriptLogLinesAreEscapedAndRepeatsFolded) {
    LuagameRun r = Luagame(Script("log.lua", R"(
        for i = 1, 5 do Util.Log("same line") end
        Util.LogWarning("after the run")
        Util.LogError("nul\0inside")
        for i = 1, 3 do Util.Log("the last lines") end
    )"));
    EXPECT_EQ(r.code, 0) << r.err;
    EXPECT_NE(r.err.find("[info] same line\n[info] last line repeated 4 times\n"
                         "[warning] after the run\n[error] nul\\0inside\n"
                         "[info] the last lines\n[info] last line repeated 2 times\n"),
              std::string::npos)
        << r.err;
    EXPECT_EQ(r.err.find('\0'), std::string::npos) << "a raw NUL in the log";
}

// At a normal exit every listener and callback the scripts gave the host has been released
// before the state closes: on the menu, and after a fight.
TEST_F(LuagameBinaryTest, ANormalExitLeavesNoScriptReferenceHeld) {
    for (const std::vector<std::string>& args :
         {std::vector<std::string>{"--frames", "120"},
          std::vector<std::string>{"--autoplay", "--seconds", "30"}}) {
        LuagameRun r = Luagame(args);
        EXPECT_EQ(r.code, 0) << r.err;
        EXPECT_NE(r.Output().find("MenuPanel open"), std::string::npos)
            << "the menu's buttons hold script listeners\n"
            << r.Output();
        EXPECT_EQ(r.Output().find("references still held"), std::string::npos) << r.Output();
    }
}

}  // namespace
}  // namespace luagame
