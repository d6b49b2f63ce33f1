// --console through the binary: lines piped into a headless run are run in the game's
// Lua state; results come out on standard output, errors with their traceback on
// standard error, and neither an error nor the end of the input stops the game.

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "support/Luagame.h"
#include "support/TempDir.h"

using testsupport::operator+;

TEST(DevConsoleBinaryTest, LinesRunInTheGameStateWithResultsAndErrors) {
    testsupport::TempDir root;
    const std::string input =
        "=1 + 2\n"
        "return 'two', 2\n"
        "answer = 40\n"
        "=answer + 2\n"
        "=ManagerRegistry.GetManager('GameManager') ~= nil\n"
        "error('console boom')\n"
        "local t = nil; return t.field\n"
        "for i = 1, 3 do\n"
        "  answer = answer + i\n"
        "end\n"
        "=answer\n"
        "=)\n"
        "=type(Game.OnInitOK)\n";
    const auto run =
        testsupport::RunLuagame(testsupport::HeadlessIn(root.Path()) +
                                    std::vector<std::string>{"--frames", "300", "--console"},
                                testsupport::LuagameBinary(), input);
    ASSERT_EQ(run.code, 0) << run.Output();
    // Results in the order typed, on standard output, each a line of its own.
    const std::string out = "\n" + run.out;
    const std::vector<std::string> results = {"\n3\n",    "\ntwo\t2\n", "\n42\n",
                                              "\ntrue\n", "\n46\n",     "\nfunction\n"};
    size_t from = 0;
    for (const std::string& result : results) {
        const size_t at = out.find(result, from);
        ASSERT_NE(at, std::string::npos) << "missing " << result << " in\n" << out;
        from = at + 1;
    }
    // Errors with where they happened and the traceback, on standard error.
    for (const char* error :
         {"console:1: console boom", "console:1: attempt to index local 't'",
          "stack traceback:", "in main chunk", "console:1: unexpected symbol"}) {
        EXPECT_NE(run.err.find(error), std::string::npos) << error << " in\n" << run.err;
    }
    EXPECT_EQ(run.out.find("console boom"), std::string::npos);
    // The end of the input stops the console, not the game, which runs to its last frame.
    EXPECT_NE(run.err.find("--console: end of input; the game runs on"), std::string::npos);
    EXPECT_NE(run.out.find("\"frames\":300"), std::string::npos) << run.out;
}
