// The Lua host's managers as a script gets them from ManagerRegistry.GetManager: each
// answers with its operations, callbacks run on the main thread, and what a script may
// not do is a clear Lua error.

#include "luahost/managers/lua/ManagersLua.h"

#include <gtest/gtest.h>

#include <chrono>
#include <fstream>
#include <thread>

#include "support/TempDir.h"
#include "engine/loop/Engine.h"
#include "luahost/engine/EngineLua.h"
#include "luahost/registry/ManagerRegistry.h"
#include "luahost/registry/ManagerRegistryLua.h"
#include "support/LuaSnippets.h"

namespace luahost {
namespace {

using testing::LuaErrorOf;

// Each test gets an engine whose scene holds the four managers under the names a script looks up.
// SetUp leaves them in the Lua globals luaManager, timers, threads and pools. One Lua state serves
// the whole test, so a global set by one Run is still there for the next.
class ManagersLuaTest : public ::testing::Test {
protected:
    void SetUp() override {
        engine::Log::SetStderrEnabled(false);
        engine.scene().CreateGameObject("GameManager");
        ManagerRegistry& registry = ManagerRegistry::Of(engine.scene());
        lua = &registry.AddManager<LuaManager>(LuaManager::kRegistryName);
        registry.AddManager<TimerManager>("TimeManager", 2.0f);
        // Downloads "land" at once, off the main thread, as the real worker does.
        registry.AddManager<ThreadManager>("ThreadManager",
                                           [this](const std::string& url, const std::string& file) {
                                               // Written on the worker before the outcome is
                                               // returned, so a test may read it once the answer
                                               // has arrived, and not before.
                                               workerThread = std::this_thread::get_id();
                                               // The temporary stream closes at the end of this
                                               // statement, so the file is complete before success
                                               // is reported.
                                               std::ofstream(file) << "from " << url;
                                               return ThreadManager::DownloadOutcome{true, {}};
                                           });
        registry.AddManager<ObjectPoolManager>("ObjectPoolManager");
        // The binder must be added before OpenState, because the script below already needs the
        // ManagerRegistry global.
        lua->AddBinder([this](lua_State* L) {
            BindGameObjects(L, engine.scene());
            BindManagerRegistry(L, engine.scene());
            // The download folder is handed over as a callable, with a trailing slash. Targets
            // outside this folder are refused with a Lua error.
            BindLuaHostManagers(L, {[this] { return downloads.Path().string() + "/"; }});
        });
        // A fatal failure in SetUp makes gtest skip the test body, so no test runs against a state
        // that did not open.
        ASSERT_TRUE(lua->OpenState());
        ASSERT_TRUE(Run(R"(
            luaManager = ManagerRegistry.GetManager("LuaManager")
            timers = ManagerRegistry.GetManager("TimeManager")
            threads = ManagerRegistry.GetManager("ThreadManager")
            pools = ManagerRegistry.GetManager("ObjectPoolManager")
        )"));
    }
    ::testing::AssertionResult Run(std::string_view code) {
        // A failing Lua assert comes back as a false result rather than ending the test, so
        // callers choose between asserting on it and polling with it.
        return testing::RunLua(lua->state(), log, code);
    }
    // Time passes only through frames, 60 to the second. Adding 0.5 rounds to the nearest frame:
    // 4.1 s becomes 246.5, cut to 246, where a product just under 246 would otherwise be cut to
    // 245.
    void Seconds(double seconds) {
        for (int i = 0; i < static_cast<int>(seconds * 60 + 0.5); ++i) {
            engine.Frame();
        }
    }

    engine::CapturedLog log;
    testsupport::TempDir downloads;
    engine::Engine engine;
    // Not owned here: it points at the manager that SetUp adds to the engine's scene.
    LuaManager* lua = nullptr;
    std::thread::id workerThread;
};

TEST_F(ManagersLuaTest, LuaManagerRunsModulesCallsFunctionsAndClosesAfterTheFrame) {
    lua->AddLoader([](const std::string& module) -> std::optional<LuaManager::Chunk> {
        if (module == "Counter") {
            return LuaManager::Chunk{"runs = (runs or 0) + 1", "@Counter.lua"};
        }
        // No chunk means the module is unknown to this loader. DoFile then returns false and logs
        // the name instead of raising an error.
        return std::nullopt;
    });
    // Running Counter twice must leave runs at 2, so DoFile executes the chunk each time instead
    // of caching it as require does. CallFunction follows the dotted path and packs all results
    // into a table, here {6, "sum"}; a path that leads nowhere gives nil. The table in weak[1] has
    // no strong reference, so a full collection must clear it. The assignment after Close shows
    // that the running script can still finish.
    ASSERT_TRUE(Run(R"(
        assert(luaManager:DoFile("Counter") and luaManager:DoFile("Counter") and runs == 2)
        assert(luaManager:DoFile("Missing") == false)
        Game = {Inner = {}}
        function Game.Inner.Sum(a, b, c) return a + b + c, "sum" end
        local r = luaManager:CallFunction("Game.Inner.Sum", 1, 2, 3)
        assert(#r == 2 and r[1] == 6 and r[2] == "sum")
        assert(luaManager:CallFunction("Game.Nowhere") == nil)
        weak = setmetatable({}, {__mode = "v"})
        weak[1] = {}
        luaManager:LuaGC()
        assert(weak[1] == nil)
        luaManager:Close()
        closedYet = false
    )"));
    EXPECT_TRUE(log.Contains("module 'Missing' not found"));
    // The script that asked was still running: the state goes at the end of the frame.
    EXPECT_TRUE(lua->IsRunning());
    engine.Frame();
    EXPECT_FALSE(lua->IsRunning());
}

TEST_F(ManagersLuaTest, TimersTickEveryIntervalAndStopResumeAndRemove) {
    ASSERT_TRUE(Run(R"(
        assert(timers.interval == 2)
        ticks = 0
        id = timers:AddTimerEvent(function() ticks = ticks + 1 end)
    )"));
    // With a 2 s interval the ticks fall at 2 s and 4 s. The extra 0.1 s keeps the second tick
    // from hanging on rounding in the summed frame times.
    Seconds(4.1);
    ASSERT_TRUE(Run("assert(ticks == 2, ticks); timers:StopTimerEvent(id)"));
    // A whole interval passes while the timer is stopped, so a timer that still ran would show a
    // third tick.
    Seconds(2);
    ASSERT_TRUE(Run("assert(ticks == 2, ticks); timers:ResumeTimerEvent(id)"));
    Seconds(2);
    ASSERT_TRUE(Run("assert(ticks == 3, ticks); timers:RemoveTimerEvent(id)"));
    // Two intervals long, so a timer that survived removal would be seen.
    Seconds(4);
    ASSERT_TRUE(Run("assert(ticks == 3, ticks)"));
    EXPECT_NE(LuaErrorOf(lua->state(), "timers:AddTimerEvent(5)").find("function expected"),
              std::string::npos);
}

TEST_F(ManagersLuaTest, ThreadManagerDownloadsOnTheWorkerAndAnswersOnTheMainThread) {
    const std::string file = downloads.File("sub/x.bin");
    // The path is spliced in as the Lua global file, which the refused calls further down use
    // again.
    ASSERT_TRUE(Run("file = '" + file + R"('
        answered = nil
        threads:AddEvent(ThreadEvent.New("UpdateDownload", {"http://127.0.0.1:9/x", file}),
                         function(data) answered = data end)
        assert(answered == nil, "never inside the call")
    )"));
    const auto mainThread = std::this_thread::get_id();
    // The worker may be slow to get the processor on a loaded machine: wait up to 10 s.
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(10);
    // Frames have to keep running while the test waits, because the answer is delivered on the
    // main thread. The short sleep leaves the worker some processor time.
    while (std::chrono::steady_clock::now() < deadline) {
        engine.Frame();
        std::this_thread::sleep_for(std::chrono::milliseconds(2));
        // Used as a poll: a false result only means no answer yet and does not fail the test.
        if (Run("assert(answered)")) {
            break;
        }
    }
    ASSERT_TRUE(Run(R"(
        assert(answered.evName == "UpdateDownload" and answered.evParam == file and answered.ok)
    )"));
    EXPECT_NE(workerThread, mainThread);
    // Only web addresses, only into the scripts' download folder, only known events.
    const std::string outside = downloads.Path().parent_path().string() + "/elsewhere";
    // Each call must raise an error containing its message. The third path begins with the
    // download folder but leaves it: from sub/x.bin the three ".." climb past x.bin, past sub and
    // past the folder itself, ending at x in the parent.
    for (const auto& [code, message] : std::vector<std::pair<std::string, std::string>>{
             {"threads:AddEvent(ThreadEvent.New('UpdateDownload', {'file:///etc/passwd', file}))",
              "http"},
             {"threads:AddEvent(ThreadEvent.New('UpdateDownload', {'http://h/x', '" + outside +
                  "'}))",
              "must lie in"},
             {"threads:AddEvent(ThreadEvent.New('UpdateDownload', {'http://h/x', file .. "
              "'/../../../x'}))",
              "must lie in"},
             {"threads:AddEvent(ThreadEvent.New('Other', {'http://h/x', file}))", "ThreadEvent"},
         }) {
        EXPECT_NE(LuaErrorOf(lua->state(), code).find(message), std::string::npos) << code;
    }
}

TEST_F(ManagersLuaTest, PoolsHandOutCopiesOfTheTemplateAndTakeThemBack) {
    // The pool starts with 2 idle copies, so Get leaves 1 and Release brings it back to 2. The
    // template is inactive, yet the copy handed out is active, so Get does the activating.
    ASSERT_TRUE(Run(R"(
        local template = GameObject.New("Spark")
        template:SetActive(false)
        pools:CreatePool("sparks", 2, 3, template)
        assert(pools:CountInactive("sparks") == 2)
        local a = pools:Get("sparks")
        assert(a.name == "Spark" and a.activeSelf and a ~= template)
        assert(pools:CountInactive("sparks") == 1)
        pools:Release("sparks", a)
        assert(not a.activeSelf and pools:CountInactive("sparks") == 2)
        assert(pools:Get("nowhere") == nil)
    )"));
    EXPECT_TRUE(log.Contains("no pool named 'nowhere'"));
    // A negative size is a Lua error, whereas asking for an unknown pool above only logs and
    // returns nil.
    EXPECT_NE(LuaErrorOf(lua->state(), "pools:CreatePool('x', -1, 3, GameObject.New('T'))")
                  .find("must not be negative"),
              std::string::npos);
}

}  // namespace
}  // namespace luahost
