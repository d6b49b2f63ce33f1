/*
 * Copies the guide table out of Lua into plain strings. ReadPlayWords leaves the guide on top of
 * the stack while ReadList and ReadText fetch its fields; each returns an error text, empty on
 * success, and leaves the stack as it found it. One problem fails the whole read.
 */
#include "autoplay/PlayWords.h"

#include <lua.hpp>

#include "engine/core/Text.h"

namespace autoplay {
namespace {

constexpr const char* kGuide = "PlayGuide";

// Field `name` of the table on top of the stack, pushed.
void RawField(lua_State* L, const char* name) {
    // The pushed key moves the table to -2; lua_rawget then replaces the key with the value, nil
    // if absent, without running metamethods.
    lua_pushstring(L, name);
    lua_rawget(L, -2);
}

std::string Where(const char* name) {
    std::string where = kGuide;
    where += '.';
    where += name;
    return where;
}

// Reads the text field `name` of the guide on top of the stack into `out`.
std::string ReadText(lua_State* L, const char* name, std::string& out) {
    RawField(L, name);
    // The exact type is tested because lua_isstring would accept numbers too.
    const bool ok = lua_type(L, -1) == LUA_TSTRING && lua_objlen(L, -1) > 0;
    if (ok) {
        // Copied before the pop, since Lua may free the string once it is off the stack.
        out = lua_tostring(L, -1);
    }
    lua_pop(L, 1);
    return ok ? std::string() : Where(name) + " is not a text";
}

// Reads the list of texts `name` of the guide on top of the stack into `out`.
std::string ReadList(lua_State* L, const char* name, std::vector<std::string>& out, bool lower) {
    RawField(L, name);
    std::string error;
    if (!lua_istable(L, -1)) {
        error = Where(name) + " is not a list of texts";
    } else {
        const int count = static_cast<int>(lua_objlen(L, -1));
        // Lua lists count from 1; the first bad entry ends the loop, but its value is still
        // popped.
        for (int i = 1; i <= count && error.empty(); ++i) {
            lua_rawgeti(L, -1, i);
            if (lua_type(L, -1) == LUA_TSTRING && lua_objlen(L, -1) > 0) {
                out.emplace_back(lua_tostring(L, -1));
                if (lower) {
                    out.back() = engine::Lower(out.back());
                }
            } else {
                error = Where(name) + "[" + std::to_string(i) + "] is not a text";
            }
            lua_pop(L, 1);
        }
        if (error.empty() && count == 0) {
            error = Where(name) + " is empty";
        }
    }
    lua_pop(L, 1);
    return error;
}

}  // namespace

engine::Outcome<PlayWords> ReadPlayWords(lua_State* L) {
    using Result = engine::Outcome<PlayWords>;
    if (!L) {
        return Result::Fail("no Lua state to read the play guide from");
    }
    // The globals table is pushed as a real stack entry because RawField looks for its table
    // there; lua_remove then drops it from under the guide.
    lua_pushvalue(L, LUA_GLOBALSINDEX);
    RawField(L, kGuide);
    lua_remove(L, -2);
    if (!lua_istable(L, -1)) {
        lua_pop(L, 1);
        return Result::Fail(std::string("the scripts define no table ") + kGuide);
    }
    PlayWords words;
    std::string error;
    // All the reads run, left to right, before the loop body does; with Onward and Revive both
    // bad, Onward is reported.
    for (const std::string& problem :
         {ReadList(L, "Onward", words.onward, false),
          ReadList(L, "LeaveAlone", words.leaveAlone, false), ReadText(L, "Revive", words.revive),
          ReadText(L, "Restart", words.restart), ReadList(L, "Strikes", words.strikes, true),
          ReadList(L, "Guards", words.guards, true), ReadList(L, "Stronger", words.stronger, true),
          ReadList(L, "Sturdier", words.sturdier, true)}) {
        if (error.empty()) {
            error = problem;
        }
    }
    lua_pop(L, 1);
    return error.empty() ? Result::Ok(std::move(words)) : Result::Fail(error);
}

}  // namespace autoplay
