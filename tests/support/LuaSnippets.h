#pragma once
// Running Lua snippets in tests: Run() fails the test with the log when the code raises
// (the snippets check themselves with assert); ErrorOf() gives the error a snippet raises.

#include <gtest/gtest.h>

#include <string>
#include <string_view>

#include "engine/log/Log.h"
#include "luahost/LuaState.h"

namespace luahost::testing {

inline std::string LogText(const engine::CapturedLog& log) {
    std::string text;
    for (const auto& entry : log.Entries()) {
        text += entry.text + "\n";
    }
    return text;
}

inline ::testing::AssertionResult RunLua(LuaState& lua, const engine::CapturedLog& log,
                                         std::string_view code) {
    if (lua.DoString(code, "=test") == CallStatus::Ok) {
        return ::testing::AssertionSuccess();
    }
    return ::testing::AssertionFailure() << LogText(log);
}

// The message `code` raises (run inside a function), or "(no error)".
inline std::string LuaErrorOf(LuaState& lua, std::string_view code) {
    std::string chunk = "local ok, err = pcall(function() " + std::string(code) +
                        " end)\nlast_error = ok and '(no error)' or tostring(err)";
    if (lua.DoString(chunk, "=test") != CallStatus::Ok) {
        return "(the snippet did not run)";
    }
    lua_getglobal(lua.Raw(), "last_error");
    std::string message = lua_tostring(lua.Raw(), -1);
    lua_pop(lua.Raw(), 1);
    return message;
}

}  // namespace luahost::testing
