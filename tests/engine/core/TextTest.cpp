// Lower-casing is ASCII only: names and keys fold, UTF-8 bytes and the rest pass through.

#include "engine/core/Text.h"

#include <gtest/gtest.h>

namespace engine {
namespace {

TEST(TextTest, LowerFoldsAsciiLettersOnly) {
    EXPECT_EQ(Lower("Lua/Lua_Logic.UNITY3D"), "lua/lua_logic.unity3d");
    EXPECT_EQ(Lower("@[`{ 09"), "@[`{ 09");                      // the neighbours of A..Z and a..z
    EXPECT_EQ(Lower("\xC3\x89T\xC3\x89"), "\xC3\x89t\xC3\x89");  // "ÉTÉ": É stays
    EXPECT_EQ(Lower(""), "");
}

}  // namespace
}  // namespace engine
