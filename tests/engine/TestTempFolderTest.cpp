#include <gtest/gtest.h>
#include <stdlib.h>

#include <filesystem>
#include <fstream>

#include "support/TestTempFolder.h"

namespace {

namespace fs = std::filesystem;

// Two runs of the suite at once (several checkouts on one machine) must not meet in the
// temporary folder, whatever fixed file names a test uses there.
TEST(TestTempFolderTest, EveryTestStartsInAnEmptyTemporaryFolderOfItsOwn) {
    fs::path mine = fs::temp_directory_path();
    EXPECT_NE(fs::weakly_canonical(mine), fs::weakly_canonical(luagame::testing::SharedTempDir()));
    EXPECT_EQ(fs::weakly_canonical(mine.parent_path()),
              fs::weakly_canonical(luagame::testing::SharedTempDir()));
    EXPECT_TRUE(fs::is_empty(mine));
    std::ofstream(mine / "fixed-name") << "x";
    EXPECT_TRUE(fs::exists(mine / "fixed-name"));
}

}  // namespace
