// The main of every test binary: GoogleTest, with a temporary folder of its own for each
// test. TMPDIR points into it while the test runs (children inherit it), so two suites
// running at once never meet in a shared temporary folder, whatever names a test picks.

#include <gtest/gtest.h>
#include <stdlib.h>

#include <filesystem>
#include <string>
#include <system_error>

#include "support/TestTempFolder.h"

namespace {

std::filesystem::path& Original() {
    static std::filesystem::path original;
    return original;
}

class TempFolderPerTest : public ::testing::EmptyTestEventListener {
public:
    void OnTestStart(const ::testing::TestInfo&) override {
        std::string pattern = (Original() / "luagame-test-XXXXXX").string();
        if (::mkdtemp(pattern.data()) == nullptr) {
            return;  // the test then runs in the shared folder; nothing better to do
        }
        current_ = pattern;
        ::setenv("TMPDIR", current_.c_str(), 1);
    }
    void OnTestEnd(const ::testing::TestInfo&) override {
        if (current_.empty()) {
            return;
        }
        ::setenv("TMPDIR", Original().c_str(), 1);
        std::error_code ignored;
        std::filesystem::remove_all(current_, ignored);
        current_.clear();
    }

private:
    std::string current_;
};

}  // namespace

namespace luagame::testing {

const std::filesystem::path& SharedTempDir() {
    return Original();
}

}  // namespace luagame::testing

int main(int argc, char** argv) {
    ::testing::InitGoogleTest(&argc, argv);
    Original() = std::filesystem::temp_directory_path();
    ::testing::UnitTest::GetInstance()->listeners().Append(new TempFolderPerTest);
    return RUN_ALL_TESTS();
}
