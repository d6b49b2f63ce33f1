#pragma once
// Every test runs with TMPDIR set to a fresh folder of its own (tests/support/TestMain.cpp).

#include <filesystem>

namespace luagame::testing {

// The temporary folder the suite was started with, shared with whatever else runs.
const std::filesystem::path& SharedTempDir();

}  // namespace luagame::testing
