// math.random draws the same numbers under LuaJIT and PUC Lua, so content that shuffles
// with it plays alike natively and in the browser.

#include <gtest/gtest.h>

#include <string>

#include "engine/log/Log.h"
#include "luahost/LuaState.h"

namespace luahost {
namespace {

// The fixture's state is the first of the two that the sequence test compares. log comes before
// lua so that it outlives it.
class MathRandomTest : public ::testing::Test {
protected:
    void SetUp() override {
        engine::Log::SetStderrEnabled(false);
        ASSERT_TRUE(lua.Start());
    }
    // Runs code as the body of a function under pcall and hands the outcome over in the global
    // __r. A returned value comes back as its tostring text, an error as "error: " and its
    // message, so code needs a return to give a useful value.
    std::string Eval(LuaState& state, const std::string& code) {
        std::string wrapped = "local ok, r = pcall(function() " + code +
                              " end); __r = ok and tostring(r) or ('error: ' .. r)";
        // The chunk name "=test" and a wrapper without a line break in front of code are why the
        // expected messages start with "test:1:".
        EXPECT_EQ(state.DoString(wrapped, "=test"), CallStatus::Ok) << code;
        lua_getglobal(state.Raw(), "__r");
        // lua_tostring gives null for what is neither string nor number, and a std::string must
        // not be built from null.
        std::string text = lua_tostring(state.Raw(), -1) ? lua_tostring(state.Raw(), -1) : "";
        lua_pop(state.Raw(), 1);
        return text;
    }
    engine::CapturedLog log;
    LuaState lua;
};

// Eight whole numbers and one fraction cover both forms of the draw in one text. The fraction is
// cut to six digits to keep the comparison independent of how a runtime prints numbers.
constexpr const char* kDraws =
    "local t = {} for i = 1, 8 do t[#t + 1] = math.random(1, 100) end "
    "t[#t + 1] = string.format('%.6f', math.random()) return table.concat(t, ' ')";

// The same fixed start in every state, on every runtime; randomseed restarts the draw.
TEST_F(MathRandomTest, EveryStateDrawsTheSameSequence) {
    const std::string first = Eval(lua, kDraws);
    EXPECT_EQ(first, "61 75 11 42 74 100 43 54 0.855517");
    // The first state has already drawn nine numbers here. The new one still begins at the start,
    // so the generator belongs to its state and is not shared.
    LuaState other;
    ASSERT_TRUE(other.Start());
    EXPECT_EQ(Eval(other, kDraws), first);
    EXPECT_NE(Eval(lua, kDraws), first) << "the draw goes on";
    const std::string seeded = Eval(lua, std::string("math.randomseed(42) ") + kDraws);
    EXPECT_NE(seeded, first);
    EXPECT_EQ(Eval(lua, std::string("math.randomseed(42) ") + kDraws), seeded);
    // The fraction of the seed counts: 42.5 must not be cut to 42.
    EXPECT_NE(Eval(lua, std::string("math.randomseed(42.5) ") + kDraws), seeded);
}

TEST_F(MathRandomTest, RangesAndErrorsAsLua) {
    // Adding 10 moves b from -2..2 to 8..12, clear of a's 1..3 in the same table. The closing loop
    // then proves that both ends of each range are drawn.
    EXPECT_EQ(Eval(lua, R"(
        local seen = {}
        for i = 1, 400 do
            local a, b, c = math.random(3), math.random(-2, 2), math.random()
            assert(a >= 1 and a <= 3 and a == math.floor(a), a)
            assert(b >= -2 and b <= 2 and b == math.floor(b), b)
            assert(c >= 0 and c < 1, c)
            seen[a] = true; seen[b + 10] = true
        end
        assert(math.random(5, 5) == 5)
        for _, v in ipairs({1, 2, 3, 8, 9, 10, 11, 12}) do assert(seen[v], v) end
        return "ok")"),
              "ok");
    // One argument is the upper end of a range from 1, so 0 leaves it empty and is blamed as
    // argument 1; with two arguments the upper end is argument 2. Storing the result in r keeps
    // the call out of tail position, where the calling frame, and so the line, could be lost.
    EXPECT_EQ(Eval(lua, "local r = math.random(0) return r"),
              "error: test:1: bad argument #1 to 'random' (interval is empty)");
    EXPECT_EQ(Eval(lua, "local r = math.random(3, 1) return r"),
              "error: test:1: bad argument #2 to 'random' (interval is empty)");
    EXPECT_EQ(Eval(lua, "local r = math.random(1, 2, 3) return r"),
              "error: test:1: wrong number of arguments");
    EXPECT_NE(Eval(lua, "local r = math.random('x') return r").find("number expected, got string"),
              std::string::npos);
    EXPECT_NE(Eval(lua, "math.randomseed() return 1").find("number expected, got no value"),
              std::string::npos);
}

}  // namespace
}  // namespace luahost
