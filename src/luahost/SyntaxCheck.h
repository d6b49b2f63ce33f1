#pragma once
// Compiles a Lua chunk without running it, so a build step can refuse a script that
// would only fail once the game loads it.

#include <optional>
#include <string>
#include <string_view>

namespace luahost {

struct SyntaxError {
    std::string chunk;    // the chunk name as given, without Lua's leading '@' or '='
    int line = 0;         // 0 when the message names no line
    std::string message;  // what the compiler said, without the "chunk:line:" prefix
};

// nullopt when `source` compiles. `chunkName` is the name errors carry ("lua/Game.lua").
std::optional<SyntaxError> CheckSyntax(std::string_view source, const std::string& chunkName);

}  // namespace luahost
