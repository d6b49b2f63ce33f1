/*
 * Checks that scripts are compiled, but not run, before anything is packed. The first test goes
 * through the whole packer with broken scripts and then with repaired ones; the second calls the
 * syntax check directly to pin how it splits an error into chunk, line and message.
 */
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include "content/ContentPacker.h"
#include "content/ContentTestSupport.h"
#include "luahost/SyntaxCheck.h"

namespace content {
namespace {

namespace fs = std::filesystem;
using ::testing::HasSubstr;
using ::testing::Not;
using testing::TempDir;
using testing::WriteText;

TEST(ContentPackerScriptCheckTest, ScriptsThatDoNotCompileFailThePackWithPathAndLine) {
    TempDir dir;
    const fs::path src = dir.Path() / "src";
    WriteText(src / "lua" / "Main.lua", "Main = {}\nfunction Main.Start() return 1 end\n");
    WriteText(src / "lua" / "Logic" / "Game.lua", "Game = {}\n\nfunction Game.OnInitOK()\n");
    WriteText(src / "lua" / "Logic" / "Waves.lua", "local t = {1, 2\nreturn t\n");
    const fs::path out = dir.Path() / "out";

    auto report = PackContent({src, out, std::nullopt});
    ASSERT_FALSE(report.ok()) << "two scripts do not compile";
    // Every broken script is named with its path under the source folder and its line;
    // the good one is not.
    EXPECT_THAT(report.error(), HasSubstr("lua/Logic/Game.lua:4: syntax error: 'end' expected"));
    EXPECT_THAT(report.error(), HasSubstr("lua/Logic/Waves.lua:2: syntax error:"));
    EXPECT_THAT(report.error(), Not(HasSubstr("Main.lua")));
    EXPECT_FALSE(fs::exists(out / "files.txt")) << "nothing is packed from broken scripts";

    WriteText(src / "lua" / "Logic" / "Game.lua", "Game = {}\nfunction Game.OnInitOK() end\n");
    WriteText(src / "lua" / "Logic" / "Waves.lua", "return {1, 2}\n");
    // The same output folder is used again, so the failed run must not have left anything that
    // blocks the next one.
    auto fixed = PackContent({src, out, std::nullopt});
    ASSERT_TRUE(fixed.ok()) << fixed.error();
    // Three scripts give two bundles: Main.lua goes into lua, while Game.lua and Waves.lua share
    // lua_logic.
    EXPECT_EQ(fixed.value().scriptBundles, 2u);
}

TEST(ContentPackerScriptCheckTest, SyntaxCheckSplitsTheLineAndRunsNothing) {
    struct Case {
        const char* source;
        int line;  // 0: compiles
        const char* message;
    };
    const Case cases[] = {
        {"error('ran')", 0, ""},  // compiled only: running it would raise
        {"x = = 1", 1, "unexpected symbol near '='"},
        {"\n\nlocal s = 'open", 3, "unfinished string"},
        {"return 1 +", 1, "unexpected symbol near '<eof>'"},
    };
    for (const Case& c : cases) {
        auto error = luahost::CheckSyntax(c.source, "lua/T.lua");
        if (c.line == 0) {
            EXPECT_FALSE(error) << c.source;
            continue;
        }
        // The fields are read through error below, so the test has to stop here when no error came
        // back.
        ASSERT_TRUE(error) << c.source;
        EXPECT_EQ(error->chunk, "lua/T.lua");
        EXPECT_EQ(error->line, c.line) << c.source;
        EXPECT_THAT(error->message, HasSubstr(c.message)) << c.source;
    }
}

}  // namespace
}  // namespace content
