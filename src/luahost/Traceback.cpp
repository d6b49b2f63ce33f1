#include "luahost/Traceback.h"

#include <cstring>

namespace luahost {
namespace {

constexpr int kFirstLevels = 12;
constexpr int kLastLevels = 10;

bool HasLevel(lua_State* thread, int level) {
    lua_Debug ar;
    return lua_getstack(thread, level, &ar) != 0;
}

// The number of levels on the stack. lua_getstack walks the frames, so a linear count
// would be quadratic on a deep stack (a stack overflow error): double, then halve.
int StackDepth(lua_State* thread) {
    int low = 0;
    int high = 1;
    while (HasLevel(thread, high)) {
        low = high;
        high *= 2;
    }
    // Level `low` exists (or low is 0) and `high` does not.
    while (high - low > 1) {
        int mid = low + (high - low) / 2;
        if (HasLevel(thread, mid)) {
            low = mid;
        } else {
            high = mid;
        }
    }
    return HasLevel(thread, 0) ? low + 1 : 0;
}

void PushLevel(lua_State* L, lua_State* thread, lua_Debug& ar) {
    lua_getinfo(thread, "Snl", &ar);
    lua_pushfstring(L, "\n\t%s:", ar.short_src);
    if (ar.currentline > 0) {
        lua_pushfstring(L, "%d:", ar.currentline);
        lua_concat(L, 2);
    }
    // LuaJIT names metamethods ("__index") where PUC Lua names nothing: both print the
    // function's place instead, so the text does not depend on the runtime.
    if (ar.namewhat && *ar.namewhat && std::strcmp(ar.namewhat, "metamethod") != 0) {
        lua_pushfstring(L, " in function '%s'", ar.name ? ar.name : "?");
    } else if (*ar.what == 'm') {
        lua_pushliteral(L, " in main chunk");
    } else if (*ar.what == 'L') {
        lua_pushfstring(L, " in function <%s:%d>", ar.short_src, ar.linedefined);
    } else {
        lua_pushliteral(L, " ?");  // a C function or a tail call
    }
    lua_concat(L, 2);
}

}  // namespace

void PushTraceback(lua_State* L, lua_State* thread, const char* message, int level) {
    const int base = lua_gettop(L);
    if (message) {
        lua_pushstring(L, message);
        lua_pushliteral(L, "\n");
    }
    lua_pushliteral(L, "stack traceback:");
    const int depth = StackDepth(thread);
    const bool cut = depth - level > kFirstLevels + kLastLevels;
    lua_Debug ar;
    for (int i = level; i < depth && lua_getstack(thread, i, &ar); ++i) {
        if (cut && i == level + kFirstLevels) {
            lua_pushliteral(L, "\n\t...");
            lua_concat(L, lua_gettop(L) - base);
            i = depth - kLastLevels - 1;
            continue;
        }
        PushLevel(L, thread, ar);
        lua_concat(L, lua_gettop(L) - base);
    }
    lua_concat(L, lua_gettop(L) - base);
}

}  // namespace luahost
