#pragma once
// The host's Lua state (LuaJIT, Lua 5.1 API): start, run code and modules, call global
// functions by dotted name, collect garbage, close. Every call into Lua is protected:
// an error is logged with its traceback and the host goes on.
//
//   LuaState lua;
//   lua.Start();
//   lua.RunModule("Main");
//   auto results = lua.Call("Game.OnInitOK", 1, "two");   // nullopt: missing or raised

#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include <lua.hpp>

#include "luahost/LuaFunction.h"
#include "luahost/LuaValue.h"
#include "luahost/ProtectedCall.h"
#include "luahost/StateLink.h"
#include "luahost/binding/ApiListing.h"
#include "luahost/binding/Stack.h"

namespace luahost {

// A lua_CFunction: looks its string argument up as a dotted name through the global
// tables ("A.B.f"), metamethods honoured, and returns the value or nil. Call it protected:
// a raising __index is then only an error.
int LookupDotted(lua_State* L);

class LuaState {
public:
    LuaState() = default;
    ~LuaState() { Close(); }
    LuaState(const LuaState&) = delete;
    LuaState& operator=(const LuaState&) = delete;

    // Opens a new state with the standard libraries. False (logged) when out of memory or
    // already started.
    bool Start();
    // Whether the states started after this keep the listing of what is bound (on unless
    // turned off): building it is a good part of a start, which only the listing needs.
    void KeepApiListing(bool keep) { keep_api_ = keep; }
    bool IsOpen() const { return link_ && link_->L; }

    CallStatus DoString(std::string_view code, std::string_view chunkName = "=(host)");
    CallStatus DoFile(const std::string& path);
    // require(name): goes through package.loaders, so added loaders are used.
    CallStatus RunModule(const std::string& name);

    // Calls the function at the dotted path ("Game.OnInitOK", looked up through the
    // global tables) with `args`; its results, or nullopt when it is missing (logged,
    // nothing called) or raised (logged with traceback).
    template <class... A>
    std::optional<std::vector<LuaValue>> Call(std::string_view dottedName, A&&... args);
    std::optional<std::vector<LuaValue>> CallFunction(std::string_view dottedName,
                                                      const std::vector<LuaValue>& args);
    // The same with its status: Ok (and the results, when asked for), NotFound (logged,
    // nothing called), or the status of the error (logged with its traceback).
    CallStatus Invoke(std::string_view dottedName, const std::vector<LuaValue>& args,
                      std::vector<LuaValue>* results = nullptr);
    // What the last failed host call into this state logged: message and traceback.
    const std::string& LastError() const;

    void Collect();
    // Closes the state; references to it stop working. Safe to call again.
    void Close();

    lua_State* Raw() const { return link_ ? link_->L : nullptr; }
    // Host-held registry references (function references and LuaValue tables etc.).
    int LiveRefCount() const { return link_ ? link_->liveRefs : 0; }
    // Markdown listing of every class bound into this state.
    std::string DumpLuaApi(std::string_view intro = {}) const {
        return api_ ? api_->Markdown(intro) : std::string();
    }

private:
    // Pushes handler and the function at `dottedName`; returns the handler's index, or 0
    // (stack unchanged, logged, `status` set) when there is no such function.
    int PrepareCall(std::string_view dottedName, CallStatus* status);
    CallStatus FinishCall(int handler, int nargs, std::string_view dottedName,
                          std::vector<LuaValue>* results);

    std::shared_ptr<StateLink> link_;
    std::unique_ptr<ApiListing> api_;
    bool keep_api_ = true;
};

template <class... A>
std::optional<std::vector<LuaValue>> LuaState::Call(std::string_view dottedName, A&&... args) {
    CallStatus status = CallStatus::Ok;
    int handler = PrepareCall(dottedName, &status);
    if (!handler) {
        return std::nullopt;
    }
    (PushResult(link_->L, std::forward<A>(args)), ...);
    std::vector<LuaValue> results;
    if (FinishCall(handler, sizeof...(A), dottedName, &results) != CallStatus::Ok) {
        return std::nullopt;
    }
    return results;
}

}  // namespace luahost
