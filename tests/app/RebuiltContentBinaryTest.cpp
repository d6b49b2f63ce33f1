// A game developer's loop on one data path: a script edited in content-src and packed
// again runs at the next start, because content the package installed is replaced when
// the package's files.txt differs; the start after that installs nothing.

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "PackagedCopy.h"
#include "content/ContentOrigin.h"
#include "support/Luagame.h"
#include "support/TempDir.h"

namespace luagame::testing {
namespace {

using testsupport::operator+;

TEST(RebuiltContentBinaryTest, AnEditedAndRepackedScriptRunsAtTheNextStart) {
    testsupport::TempDir dir;
    PackagedCopy copy(dir.Path());
    const std::string loaded = "    print(\"Main.lua: scripts loaded\")\n";
    copy.EditScript("Main.lua", loaded, "    print(\"first build\")\n");
    copy.Pack();
    const auto start =
        testsupport::HeadlessIn(dir.Path()) + std::vector<std::string>{"--frames", "30"};
    auto first = testsupport::RunLuagame(start, copy.binary());
    ASSERT_EQ(first.code, 0) << first.Output();
    EXPECT_NE(first.err.find("[info] first build\n"), std::string::npos) << first.err;
    EXPECT_EQ(content::ReadContentOrigin(dir.Path() / "data"), content::ContentOrigin::Package);

    // Same version, other scripts: what a rebuild gives.
    copy.EditScript("Main.lua", "    print(\"first build\")\n", "    print(\"second build\")\n");
    copy.Pack();
    auto second = testsupport::RunLuagame(start, copy.binary());
    ASSERT_EQ(second.code, 0) << second.Output();
    EXPECT_NE(second.err.find("the packaged content differs from the content installed in "),
              std::string::npos)
        << second.err;
    EXPECT_NE(second.err.find("Unpacking: 1/"), std::string::npos) << second.err;
    EXPECT_NE(second.err.find("[info] second build\n"), std::string::npos) << second.err;
    EXPECT_EQ(second.err.find("first build"), std::string::npos) << "the old scripts did not run";

    auto third = testsupport::RunLuagame(start, copy.binary());
    ASSERT_EQ(third.code, 0) << third.Output();
    EXPECT_NE(third.err.find("[info] second build\n"), std::string::npos) << third.err;
    EXPECT_EQ(third.err.find("Unpacking:"), std::string::npos)
        << "nothing changed, nothing installed";
}

}  // namespace
}  // namespace luagame::testing
