/*
 * Supplies the argument types and function name for the error OverloadBody throws when nothing
 * matches.
 */
#include "luahost/binding/Function.h"

namespace luahost::detail {

std::string ArgumentTypes(lua_State* L) {
    std::string text;
    for (int i = 1; i <= lua_gettop(L); ++i) {
        if (i > 1) {
            text += ", ";
        }
        // Bound objects show their class name, other values their Lua type name.
        const ClassInfo* info = InfoAt(L, i);
        text += info ? info->name : luaL_typename(L, i);
    }
    return text;
}

std::string CalledName(lua_State* L) {
    lua_Debug ar;
    if (lua_getstack(L, 0, &ar) && lua_getinfo(L, "n", &ar) && ar.name) {
        return ar.name;
    }
    return "?";
}

}  // namespace luahost::detail
