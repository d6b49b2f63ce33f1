#pragma once
// The small shared object that outlives a LuaState while references to it exist. A
// reference holds the link, not the state: after Close() the link's state is null and
// every reference call or release does nothing.

#include <cstdint>
#include <memory>
#include <string>

#include <lua.hpp>

namespace luahost {

class ApiListing;

struct StateLink {
    lua_State* L = nullptr;      // the main thread; null once the state is closed
    int handlerRef = LUA_NOREF;  // registry slot of the traceback handler
    int liveRefs = 0;            // registry references held by host objects
    ApiListing* api = nullptr;   // what the binding layer recorded for this state
    int hostCallDepth = 0;       // protected calls from the host into Lua now running
    // A host call into Lua refused for its nesting: the depth of the script whose host
    // call made it (0: none), raised as a Lua error there when that host call returns.
    int refusedDepth = 0;
    lua_State* refusedOn = nullptr;  // the thread that carries the mark (see Guarded)
    int refusedOnRef = LUA_NOREF;    // and its registry slot, which keeps it alive
    lua_Hook savedHook = nullptr;    // a script's own debug hook, put back afterwards
    int savedHookMask = 0;
    int savedHookCount = 0;
    // The scene object whose manager owns the state (0: none): destroying it closes the
    // state, so Lua may not do that at once.
    uint64_t hostObject = 0;
    // What the last failed host call into the state logged (message and traceback), so a
    // caller that must stop on it can show it.
    std::string lastError;
};

// The link of the state `L` belongs to (any thread of it); null for a state that was not
// made by LuaState.
std::shared_ptr<StateLink> LinkOf(lua_State* L);
// The same without sharing ownership, for the hot paths; valid while the state is open.
StateLink* RawLinkOf(lua_State* L);

}  // namespace luahost
