#include "luahost/SyntaxCheck.h"

#include <charconv>
#include <memory>

#include <lua.hpp>

namespace luahost {

namespace {

struct StateCloser {
    void operator()(lua_State* L) const { lua_close(L); }
};

// Lua puts "name:line: " in front of a compile error; split it off so callers can say
// the path and the line in their own words.
SyntaxError Parse(std::string_view text, const std::string& chunk) {
    SyntaxError error{chunk, 0, std::string(text)};
    std::string prefix = chunk + ":";
    if (!text.starts_with(prefix)) {
        return error;
    }
    std::string_view rest = text.substr(prefix.size());
    int line = 0;
    auto [end, ec] = std::from_chars(rest.data(), rest.data() + rest.size(), line);
    if (ec != std::errc() || end == rest.data() || end == rest.data() + rest.size() ||
        *end != ':') {
        return error;
    }
    rest.remove_prefix(static_cast<size_t>(end - rest.data()) + 1);
    while (!rest.empty() && rest.front() == ' ') {
        rest.remove_prefix(1);
    }
    error.line = line;
    error.message = std::string(rest);
    return error;
}

}  // namespace

std::optional<SyntaxError> CheckSyntax(std::string_view source, const std::string& chunkName) {
    // A bare state: compiling needs no library, and nothing in the chunk runs.
    std::unique_ptr<lua_State, StateCloser> state(luaL_newstate());
    if (!state) {
        return SyntaxError{chunkName, 0, "out of memory while compiling"};
    }
    lua_State* L = state.get();
    std::string name = "@" + chunkName;
    if (luaL_loadbuffer(L, source.data(), source.size(), name.c_str()) == 0) {
        return std::nullopt;
    }
    size_t length = 0;
    const char* text = lua_tolstring(L, -1, &length);
    if (!text) {
        return SyntaxError{chunkName, 0, "the compiler gave no message"};
    }
    return Parse(std::string_view(text, length), chunkName);
}

}  // namespace luahost
