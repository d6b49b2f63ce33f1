#pragma once
// The waits the game scripts of the binary tests start with, as Lua source to put in front
// of a scenario.

#include <string>

namespace testsupport {

// wait(what, cond, limit): yields until cond() holds, raising "timed out waiting for
// <what>" after `limit` seconds of game time.
inline const char* const kLuaWaitInGameTime = R"(
        local function wait(what, cond, limit)
            local t = Time.time
            while not cond() do
                if Time.time - t > limit then error("timed out waiting for " .. what) end
                coroutine.yield()
            end
        end
)";

// waitFor(what, done): yields until done() holds, failing an assert "timed out waiting for
// <what>" once `seconds` of wall time from the script's start have passed.
inline std::string LuaWaitFor(int seconds) {
    return R"(
        local deadline = os.time() + )" +
           std::to_string(seconds) + R"(
        local function waitFor(what, done)
            while not done() do
                assert(os.time() <= deadline, "timed out waiting for " .. what)
                coroutine.yield()
            end
        end
)";
}

}  // namespace testsupport
