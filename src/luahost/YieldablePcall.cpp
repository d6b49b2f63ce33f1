/*
 * Runs a Lua chunk that swaps the global pcall and xpcall for versions a coroutine can yield
 * through. The chunk first probes the runtime with a yield inside pcall and changes nothing if
 * that already works. The base and coroutine libraries must be open, and calls outside a coroutine
 * still go to the original functions.
 */
#include "luahost/YieldablePcall.h"

#include <string_view>

namespace luahost {
namespace {

// Runs f in a coroutine of its own, with drive passing yields outward: if f yields 1 and then
// returns 2, the caller's coroutine yields 1, and pcall later returns true, 2. The count n keeps
// nil arguments, and xpcall's handler runs only after f's coroutine has died.
constexpr std::string_view kChunk = R"(
local pcall, xpcall, select, type, unpack = pcall, xpcall, select, type, unpack
local create, resume, status, running, yield =
    coroutine.create, coroutine.resume, coroutine.status, coroutine.running, coroutine.yield

local probe = create(function() return pcall(yield) end)
resume(probe)
if status(probe) == "suspended" then
    return false
end

-- Resumes `co` until it ends, yielding what it yields and handing back what comes back.
local function drive(co, ok, ...)
    if not ok then
        return false, ...
    end
    if status(co) == "dead" then
        return true, ...
    end
    return drive(co, resume(co, yield(...)))
end

local function run(f, ...)
    local n, args = select("#", ...), {...}
    -- Anything but a Lua function cannot yield here: the runtime's own call and message.
    if type(f) ~= "function" then
        return pcall(f, ...)
    end
    local co = create(function() return f(unpack(args, 1, n)) end)
    return drive(co, resume(co))
end

function _G.pcall(f, ...)
    if not running() then
        return pcall(f, ...)
    end
    return run(f, ...)
end

local function handled(handler, ok, ...)
    if ok then
        return true, ...
    end
    local fine, result = pcall(handler, (...))
    return false, fine and result or "error in error handling"
end

function _G.xpcall(f, handler)
    if not running() then
        return xpcall(f, handler)
    end
    return handled(handler, run(f))
end

return true
)";

}  // namespace

// False means the globals were left to the runtime's own functions or the chunk failed; the stack
// is unchanged either way.
bool InstallYieldablePcall(lua_State* L) {
    if (luaL_loadbuffer(L, kChunk.data(), kChunk.size(), "=(pcall)") != 0) {
        lua_pop(L, 1);
        return false;
    }
    if (lua_pcall(L, 0, 1, 0) != 0) {
        lua_pop(L, 1);
        return false;
    }
    const bool installed = lua_toboolean(L, -1) != 0;
    lua_pop(L, 1);
    return installed;
}

}  // namespace luahost
