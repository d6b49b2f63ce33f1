// A script error at start-up stops the start there: a headless run exits 1 with the error
// and its traceback as lines of their own, the report is written beside the data path,
// and the error screen is what a screenshot shows.

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "PackagedCopy.h"
#include "support/Luagame.h"
#include "support/TempDir.h"
#include "util/Util.h"

namespace luagame::testing {
namespace {

using testsupport::operator+;

struct StartupErrorCase {
    const char* name;
    const char* script;  // under content-src/lua
    const char* from;
    const char* to;
    const char* error;      // in the first line of the report
    const char* traceback;  // a traceback line: script and line
    bool secondStart;       // the failing call runs only on a start over installed content
};

TEST(StartupErrorBinaryTest, AScriptErrorAtStartEndsTheRunWithItsTraceback) {
    const std::vector<StartupErrorCase> cases = {
        {"Game.OnInitOK raises", "Logic/Game.lua",
         "    local gameManager = ManagerRegistry.GetManager(\"GameManager\")\n",
         "    local gameManager = ManagerRegistry.GetManager(\"GameManager\")\n"
         "    local panel = nil\n    panel.Open()\n",
         "Lua error in Game.OnInitOK: lua/Logic/Game.lua:20: attempt to index local 'panel'",
         "lua/Logic/Game.lua:20: in function", false},
        {"a module that does not load", "Logic/Game.lua", "require \"Logic/Menu\"\n",
         "require \"Logic/Menu\"\nrequire \"Logic/Mneu\"\n",
         "Lua error in module Logic/Game: lua/Logic/Game.lua:6: module 'Logic/Mneu' not found",
         "in main chunk", false},
        {"Main raises", "Main.lua", "    print(\"Main.lua: scripts loaded\")\n",
         "    error(\"no main today\")\n", "Lua error in Main: lua/Main.lua:3: no main today",
         "lua/Main.lua:3: in function", false},
        {"Version.GetVersion raises", "Version.lua", "    return 6\n",
         "    return Version.number + 1\n",
         "Lua error in Version.GetVersion: lua/Version.lua:5: attempt to perform arithmetic",
         "lua/Version.lua:5: in function", true},
    };
    for (const StartupErrorCase& c : cases) {
        SCOPED_TRACE(c.name);
        testsupport::TempDir dir;
        PackagedCopy copy(dir.Path());
        copy.EditScript(c.script, c.from, c.to);
        copy.Pack();
        const auto args = testsupport::HeadlessIn(dir.Path());
        if (c.secondStart) {
            auto first = testsupport::RunLuagame(args + std::vector<std::string>{"--frames", "60"},
                                                 copy.binary());
            ASSERT_EQ(first.code, 0) << first.Output();
        }
        // No frame limit: the error alone must end the run.
        auto run = testsupport::RunLuagame(args, copy.binary());
        EXPECT_EQ(run.code, 1) << run.Output();
        const std::string err = run.err;
        const size_t error = err.find("[error] " + std::string(c.error));
        ASSERT_NE(error, std::string::npos) << err;
        const size_t traceback = err.find("\n[error]   stack traceback:\n", error);
        EXPECT_NE(traceback, std::string::npos) << "the traceback has lines of its own\n" << err;
        EXPECT_NE(err.find(c.traceback, traceback), std::string::npos) << err;
        EXPECT_EQ(err.find("\\n"), std::string::npos) << "no folded newline\n" << err;
        EXPECT_NE(err.find("the start failed: the run ends with exit code 1"), std::string::npos);
        EXPECT_EQ(err.find("Game.OnInitOK: the scripts own the flow"), std::string::npos)
            << "nothing of the start ran after the error";

        // The report, as shown and copied, is in the file the screen names.
        const fs::path report = dir.Path() / "data.error.txt";
        const std::string text = Util::GetFileText(report);
        EXPECT_EQ(text.find(c.error), 0u) << text;
        EXPECT_NE(text.find("stack traceback:\n"), std::string::npos) << text;
        EXPECT_NE(err.find("the error report is in " + report.string()), std::string::npos);
    }
}

TEST(StartupErrorBinaryTest, AHeadlessRunStaysForItsScreenshotsOfTheErrorScreen) {
    testsupport::TempDir dir;
    PackagedCopy copy(dir.Path());
    copy.EditScript("Logic/Game.lua", "function Game.OnInitOK()\n",
                    "function Game.OnInitOK()\n    error(\"stopped for the picture\")\n");
    copy.Pack();
    const std::string shot = dir.File("error.png");
    auto run = testsupport::RunLuagame(testsupport::HeadlessIn(dir.Path()) +
                                           std::vector<std::string>{"--screenshot", shot + "@40"},
                                       copy.binary());
    EXPECT_EQ(run.code, 1) << run.Output();
    EXPECT_NE(run.err.find("screenshot of frame 40: " + shot), std::string::npos) << run.err;
    EXPECT_NE(run.out.find(R"({"summary":{"frames":40,)"), std::string::npos) << run.out;
}

}  // namespace
}  // namespace luagame::testing
