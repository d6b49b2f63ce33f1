/*
 * Owns one Lua state and runs scripts, modules and named functions in it for the host. Start()
 * builds the state and a shared StateLink, which is also stored in the Lua registry so that code
 * holding just a lua_State can find it. Calls push an error handler, put the function and
 * arguments above it, run through ProtectedCall and cut the stack back to below the handler.
 * Close() clears the link's state pointer before closing Lua, so references that outlive the state
 * see it as gone.
 */
#include "luahost/LuaState.h"

#include <fstream>
#include <sstream>

#include "engine/log/Log.h"
#include "luahost/MathRandom.h"
#include "luahost/YieldablePcall.h"

namespace luahost {
namespace {

// The registry slot that leads from a lua_State to its link.
const char kLinkKey = 0;

// Lua's print, written to the log instead of the C library's buffered stdout: in order
// with the host's lines, and out at once, so a kill loses nothing a script printed.
int PrintToLog(lua_State* L) {
    const int n = lua_gettop(L);
    // The peak is n + 2 slots: with three arguments, tostring, two finished texts, and the
    // function and argument of the last call make five.
    luaL_checkstack(L, n + 2, "too many arguments to print");
    // Every argument as text first: a failing __tostring raises before any C++ object
    // exists that the error would jump over.
    lua_getglobal(L, "tostring");
    // The texts land right above this index, so the text of argument i is at tostring + i. With
    // three arguments tostring is at 4 and the texts at 5 to 7.
    const int tostring = lua_gettop(L);
    for (int i = 1; i <= n; ++i) {
        lua_pushvalue(L, tostring);
        lua_pushvalue(L, i);
        lua_call(L, 1, 1);
        // A script can replace the global tostring, so its result is checked here, while raising
        // is still possible without skipping a destructor.
        if (!lua_isstring(L, -1)) {
            return luaL_error(L, "'tostring' must return a string to 'print'");
        }
    }
    {
        std::string line;
        for (int i = 1; i <= n; ++i) {
            size_t len = 0;
            const char* text = lua_tolstring(L, tostring + i, &len);
            if (i > 1) {
                line += '\t';
            }
            line.append(text, len);
        }
        engine::Log::Info(line);
    }
    return 0;
}

// Lua calls this for an error raised outside any protected call, and ends the process once it
// returns. The message is null when the error value is neither a string nor a number.
int Panic(lua_State* L) {
    const char* message = lua_tostring(L, -1);
    engine::Log::Error(std::string("Lua panic: ") + (message ? message : "(no message)"));
    return 0;
}

}  // namespace

// Walks a name such as "ui.menu.open" from the globals: ui, then menu in it, then open in that.
// Indexing may run an __index metamethod that raises, so PrepareCall runs this as a protected
// call. The name stays in slot 1 throughout, which keeps the views into it valid.
int LookupDotted(lua_State* L) {
    size_t len = 0;
    const char* name = lua_tolstring(L, 1, &len);
    std::string_view rest(name, len);
    lua_pushvalue(L, LUA_GLOBALSINDEX);
    while (true) {
        size_t dot = rest.find('.');
        std::string_view part = rest.substr(0, dot);
        // A missing or plain value in mid-path gives nil instead of an indexing error, so the
        // caller can report the name as not found.
        if (!lua_istable(L, -1) && !lua_isuserdata(L, -1)) {
            lua_pushnil(L);
            return 1;
        }
        lua_pushlstring(L, part.data(), part.size());
        lua_gettable(L, -2);
        // Drops the parent, leaving the value just found on top for the next round or as the
        // result.
        lua_remove(L, -2);
        if (dot == std::string_view::npos) {
            return 1;
        }
        rest.remove_prefix(dot + 1);
    }
}

// Returns a counted copy, which can outlive the state. Null when the state has no link in its
// registry. The key is the address of kLinkKey; its value plays no part.
std::shared_ptr<StateLink> LinkOf(lua_State* L) {
    lua_pushlightuserdata(L, const_cast<char*>(&kLinkKey));
    lua_rawget(L, LUA_REGISTRYINDEX);
    auto* holder = static_cast<std::shared_ptr<StateLink>*>(lua_touserdata(L, -1));
    lua_pop(L, 1);
    return holder ? *holder : nullptr;
}

// Borrows the link without touching the reference count. The registry's copy keeps it alive while
// the state is open, so the pointer must not be kept beyond that.
StateLink* RawLinkOf(lua_State* L) {
    lua_pushlightuserdata(L, const_cast<char*>(&kLinkKey));
    lua_rawget(L, LUA_REGISTRYINDEX);
    auto* holder = static_cast<std::shared_ptr<StateLink>*>(lua_touserdata(L, -1));
    lua_pop(L, 1);
    return holder ? holder->get() : nullptr;
}

bool LuaState::Start() {
    if (IsOpen()) {
        engine::Log::Warning("Lua host: Start() called on a running state");
        return false;
    }
    lua_State* L = luaL_newstate();
    if (!L) {
        engine::Log::Error("Lua host: could not create a Lua state (out of memory)");
        return false;
    }
    lua_atpanic(L, Panic);
    luaL_openlibs(L);
    // Has to follow luaL_openlibs, which would otherwise put the standard print back.
    lua_register(L, "print", PrintToLog);
    InstallMathRandom(L);
    InstallYieldablePcall(L);

    link_ = std::make_shared<StateLink>();
    link_->L = L;
    if (keep_api_) {
        api_ = std::make_unique<ApiListing>();
        link_->api = api_.get();
    }

    // The registry keeps a shared_ptr copy inside a userdata; its __gc drops it at close.
    lua_pushlightuserdata(L, const_cast<char*>(&kLinkKey));
    // Constructed in memory that Lua owns. Lua frees the block without running a C++ destructor,
    // hence the explicit destructor call in __gc.
    new (lua_newuserdata(L, sizeof(std::shared_ptr<StateLink>))) std::shared_ptr<StateLink>(link_);
    lua_createtable(L, 0, 1);
    lua_pushcfunction(L, [](lua_State* S) {
        using Holder = std::shared_ptr<StateLink>;
        static_cast<Holder*>(lua_touserdata(S, 1))->~Holder();
        return 0;
    });
    lua_setfield(L, -2, "__gc");
    lua_setmetatable(L, -2);
    lua_rawset(L, LUA_REGISTRYINDEX);

    // Kept by reference so that LuaFunction can fetch the handler from the registry for each call.
    lua_pushcfunction(L, TracebackHandler);
    link_->handlerRef = luaL_ref(L, LUA_REGISTRYINDEX);
    return true;
}

CallStatus LuaState::DoString(std::string_view code, std::string_view chunkName) {
    if (!IsOpen()) {
        return CallStatus::Closed;
    }
    lua_State* L = link_->L;
    StackGuard guard(L, "DoString");
    // luaL_loadbuffer needs a terminated string, which a string_view does not promise.
    std::string name(chunkName);
    PushErrorHandler(L);
    int handler = lua_gettop(L);
    if (luaL_loadbuffer(L, code.data(), code.size(), name.c_str()) != 0) {
        // A compile error happens before ProtectedCall is reached, so it is recorded and logged
        // here.
        link_->lastError = "Lua syntax error: " + ErrorText(L, -1);
        engine::Log::Error(link_->lastError);
        lua_settop(L, handler - 1);
        return CallStatus::SyntaxError;
    }
    CallStatus status = ProtectedCall(L, 0, 0, handler, "Lua error in " + name);
    lua_settop(L, handler - 1);
    return status;
}

CallStatus LuaState::DoFile(const std::string& path) {
    if (!IsOpen()) {
        return CallStatus::Closed;
    }
    std::ifstream in(path, std::ios::binary);
    if (!in) {
        engine::Log::Error("Lua host: cannot read script file " + path);
        return CallStatus::FileError;
    }
    std::ostringstream text;
    text << in.rdbuf();
    // By Lua's convention a leading @ marks the chunk name as a file name, which messages then
    // show with the line.
    return DoString(text.str(), "@" + path);
}

// The standard require remembers loaded modules, so a second run of the same name does not execute
// its file again. The module's value is discarded.
CallStatus LuaState::RunModule(const std::string& name) {
    if (!IsOpen()) {
        return CallStatus::Closed;
    }
    lua_State* L = link_->L;
    StackGuard guard(L, "RunModule");
    PushErrorHandler(L);
    int handler = lua_gettop(L);
    lua_getglobal(L, "require");
    lua_pushlstring(L, name.data(), name.size());
    CallStatus status = ProtectedCall(L, 1, 0, handler, "Lua error in module " + name);
    lua_settop(L, handler - 1);
    return status;
}

// On success leaves the handler with the function above it and returns the handler's index. On
// failure restores the stack, sets *status and returns 0, which is never a valid stack index.
int LuaState::PrepareCall(std::string_view dottedName, CallStatus* status) {
    if (!IsOpen()) {
        engine::Log::Error("Lua host: " + std::string(dottedName) + " called on a closed state");
        *status = CallStatus::Closed;
        return 0;
    }
    lua_State* L = link_->L;
    PushErrorHandler(L);
    int handler = lua_gettop(L);
    lua_pushcfunction(L, LookupDotted);
    lua_pushlstring(L, dottedName.data(), dottedName.size());
    std::string what = "Lua error looking up " + std::string(dottedName);
    if (CallStatus looked = ProtectedCall(L, 1, 1, handler, what); looked != CallStatus::Ok) {
        lua_settop(L, handler - 1);
        *status = looked;
        return 0;
    }
    // Only real functions pass; a table with a __call metamethod counts as not found.
    if (!lua_isfunction(L, -1)) {
        engine::Log::Error("Lua function " + std::string(dottedName) + " not found (" +
                           luaL_typename(L, -1) + "); nothing called");
        lua_settop(L, handler - 1);
        *status = CallStatus::NotFound;
        return 0;
    }
    return handler;
}

// Expects the stack as PrepareCall left it, plus nargs arguments. With the handler at 1 and the
// function at 2, the results start at 2.
CallStatus LuaState::FinishCall(int handler, int nargs, std::string_view dottedName,
                                std::vector<LuaValue>* results) {
    lua_State* L = link_->L;
    std::string what = "Lua error in " + std::string(dottedName);
    if (CallStatus status = ProtectedCall(L, nargs, LUA_MULTRET, handler, what);
        status != CallStatus::Ok) {
        lua_settop(L, handler - 1);
        return status;
    }
    // Taken even when the caller wants no results, because this also restores the stack.
    std::vector<LuaValue> taken = detail::TakeResults(L, handler);
    if (results) {
        *results = std::move(taken);
    }
    return CallStatus::Ok;
}

CallStatus LuaState::Invoke(std::string_view dottedName, const std::vector<LuaValue>& args,
                            std::vector<LuaValue>* results) {
    CallStatus status = CallStatus::Ok;
    int handler = PrepareCall(dottedName, &status);
    if (!handler) {
        return status;
    }
    for (const LuaValue& arg : args) {
        arg.Push(link_->L);
    }
    return FinishCall(handler, static_cast<int>(args.size()), dottedName, results);
}

// A function that returns nothing gives an empty vector; nullopt means the call failed.
std::optional<std::vector<LuaValue>> LuaState::CallFunction(std::string_view dottedName,
                                                            const std::vector<LuaValue>& args) {
    std::vector<LuaValue> results;
    if (Invoke(dottedName, args, &results) != CallStatus::Ok) {
        return std::nullopt;
    }
    return results;
}

// The reference points into the link, so copy the text if it must outlast the next error or
// Close().
const std::string& LuaState::LastError() const {
    static const std::string kNone;
    return link_ ? link_->lastError : kNone;
}

void LuaState::Collect() {
    if (IsOpen()) {
        lua_gc(link_->L, LUA_GCCOLLECT, 0);
    }
}

void LuaState::Close() {
    if (!IsOpen()) {
        return;
    }
    lua_State* L = link_->L;
    if (link_->liveRefs != 0) {
        engine::Log::Warning("Lua host: closing with " + std::to_string(link_->liveRefs) +
                             " references still held by the host");
    }
    // Cleared before lua_close, which runs __gc methods: a LuaFunction used from one already
    // counts as unset. link_ itself is held until afterwards, since closing drops the registry's
    // copy.
    link_->L = nullptr;
    link_->api = nullptr;
    lua_close(L);
    link_.reset();
    api_.reset();
}

}  // namespace luahost
