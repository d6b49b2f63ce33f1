/*
 * Builds the Util table that game scripts call and joins it to the C++ Util functions and the
 * engine. BindUtil puts one shared, read-only context behind the entries that need folders, the
 * random source, the scene or the type table. Most entries are lambdas or small adapters handed to
 * the class binder. Add and CallMethod work on the Lua stack directly and reach the context
 * through a closure upvalue, so they are put into the table after the binder has made it.
 * CallMethod and ClearMemory look up the running LuaManager at each call instead of keeping a
 * pointer to it.
 */
#include "util/lua/UtilLua.h"

#include <cmath>
#include <limits>
#include <memory>
#include <optional>
#include <string>
#include <string_view>

#include "engine/core/Random.h"
#include "engine/core/Scene.h"
#include "engine/log/Log.h"
#include "engine/net/Reachability.h"
#include "engine/reflect/TypeRegistry.h"
#include "luahost/Binding.h"
#include "luahost/engine/EngineHandles.h"
#include "luahost/managers/LuaManager.h"
#include "luahost/registry/ManagerRegistry.h"
#include "util/Util.h"

namespace luagame {
namespace {

using engine::Component;
using engine::GameObject;
using engine::Transform;
using luahost::ArgError;
using luahost::ScriptError;
using Context = std::shared_ptr<const UtilLuaContext>;

// Walks from scene to registry to manager and gives null as soon as one step is missing, so
// callers need a single check. A null scene is accepted.
luahost::LuaManager* FindLuaManager(engine::Scene* scene) {
    luahost::ManagerRegistry* registry = scene ? luahost::ManagerRegistry::Find(*scene) : nullptr;
    auto* lua = registry
                    ? registry->GetManager<luahost::LuaManager>(luahost::LuaManager::kRegistryName)
                    : nullptr;
    // A manager that exists but is not running counts as absent, so callers never reach a state
    // that has not been started.
    return lua && lua->IsRunning() ? lua : nullptr;
}

// This and the next five adapters each have one fixed signature. BindUtil can therefore name a
// number form and a text form by address and register both under one Lua name.
int32_t IntOfNumber(double value) {
    return Util::Int(value);
}
int32_t IntOfText(std::string_view text) {
    return Util::Int(text);
}
int64_t LongOfNumber(double value) {
    return Util::Long(value);
}
int64_t LongOfText(std::string_view text) {
    return Util::Long(text);
}
float FloatOfNumber(double value) {
    return Util::Float(value);
}
float FloatOfText(std::string_view text) {
    return Util::Float(text);
}

// Util takes scene objects and transforms alike.
GameObject* ChildOfObject(const GameObject* go, std::string_view subnode) {
    return Util::Child(go, subnode);
}
GameObject* ChildOfTransform(const Transform& go, std::string_view subnode) {
    // A transform arrives as a reference, so its object's address is never null here, unlike the
    // pointer taken by the object form.
    return Util::Child(&go.gameObject(), subnode);
}
GameObject* PeerOfObject(const GameObject* go, std::string_view subnode) {
    return Util::Peer(go, subnode);
}
GameObject* PeerOfTransform(const Transform& go, std::string_view subnode) {
    return Util::Peer(&go.gameObject(), subnode);
}
void ClearChildOfObject(GameObject* go) {
    Util::ClearChild(go);
}
void ClearChildOfTransform(Transform& go) {
    Util::ClearChild(&go.gameObject());
}

// A path that leads nowhere and an object without such a component both give null, so the caller
// cannot tell the two apart.
Component* GetOnObject(const GameObject* go, std::string_view subnode, std::string_view type) {
    GameObject* target = Util::Child(go, subnode);
    return target ? target->GetComponent(type) : nullptr;
}
Component* GetOnTransform(const Transform& go, std::string_view subnode, std::string_view type) {
    return GetOnObject(&go.gameObject(), subnode, type);
}
// From a component the path must exist.
Component* GetOnComponent(const Component& go, std::string_view subnode, std::string_view type) {
    GameObject* target = Util::Child(&go.gameObject(), subnode);
    if (!target) {
        // Only a missing object raises the error. An object that is there but lacks the component
        // still gives null from the return below.
        throw ScriptError("Util.Get: no object at '" + std::string(subnode) + "' under '" +
                          go.DisplayName() + "'");
    }
    return target->GetComponent(type);
}

// The order matters: the type name is checked before anything is destroyed, so a wrong name raises
// an error and leaves the object's components as they were. A null object returns null before that
// check, so even an unknown name raises nothing then.
Component* AddByName(const UtilLuaContext& context, GameObject* go, std::string_view type) {
    if (!go) {
        return nullptr;
    }
    const engine::TypeRegistry& types =
        context.types ? *context.types : engine::TypeRegistry::Instance();
    const engine::TypeInfo* info = types.Find(type);
    if (!info || !info->IsComponent()) {
        throw ScriptError("Util.Add: '" + std::string(type) + "' is not a component type");
    }
    // Matches are gathered first and destroyed in a second loop, because destroying them at once
    // could change the list being walked. The comparison is on the exact type name, so a component
    // of a derived type with another name stays.
    std::vector<Component*> old;
    for (const auto& c : go->components()) {
        if (type == c->TypeName()) {
            old.push_back(c.get());
        }
    }
    for (Component* c : old) {
        // Immediate destruction means the old components are gone before the new one is added.
        go->scene().DestroyImmediate(*c);
    }
    return &go->AddComponent(info->Create());
}

// Valid only inside a closure made by SetContextFunction, which stores the context as upvalue 1.
// The reference holds as long as that closure does.
const Context& ContextOf(lua_State* L) {
    return *static_cast<Context*>(lua_touserdata(L, lua_upvalueindex(1)));
}

// Util.Add(go, typeName), go a scene object or a transform.
int AddBody(lua_State* L) {
    GameObject* go = nullptr;
    // The transform form is tried first. Every other value goes to the GameObject conversion, and
    // a null from there ends in AddByName's null result.
    if (luahost::Arg<Transform&>::Match(L, 1)) {
        go = &luahost::Arg<Transform&>::Get(L, 1).gameObject();
    } else {
        go = luahost::Arg<GameObject*>::Get(L, 1);
    }
    std::string_view type = luahost::Stack<std::string_view>::Check(L, 2);
    return luahost::PushResult(L, AddByName(*ContextOf(L), go, type));
}

// Util.CallMethod(module, func, ...): the results of module.func(...) as an array, or
// nothing when there is no running LuaManager or no such function (logged).
int CallMethodBody(lua_State* L) {
    const Context& context = ContextOf(L);
    std::string_view module = luahost::Stack<std::string_view>::Check(L, 1);
    std::string_view func = luahost::Stack<std::string_view>::Check(L, 2);
    std::string name = std::string(module) + "." + std::string(func);
    luahost::LuaManager* lua = FindLuaManager(context->scene);
    if (!lua) {
        return 0;
    }
    // Counts what follows module and func: CallMethod("Game", "OnInitOK", 7) has a top of 3, so
    // nargs is 1.
    int nargs = lua_gettop(L) - 2;
    if (luahost::LinkOf(L) != luahost::LinkOf(lua->state().Raw())) {
        // Another state: the arguments travel as host values.
        std::vector<luahost::LuaValue> args;
        for (int i = 3; i <= lua_gettop(L); ++i) {
            args.push_back(luahost::LuaValue::FromStack(L, i));
        }
        auto results = lua->CallFunction(name, args);
        // No value here means the call failed. A call that succeeded without returning anything
        // gets past this check and still yields an array, an empty one.
        if (!results) {
            return 0;
        }
        luahost::Stack<std::vector<luahost::LuaValue>>::Push(L, *results);
        return 1;
    }
    // The same state: called on this thread, so it works inside coroutines too.
    int base = lua_gettop(L);
    // The handler goes on the stack before the function, so its index stays valid through both
    // protected calls and also marks where the results begin.
    luahost::PushErrorHandler(L);
    int handler = lua_gettop(L);
    // The lookup itself runs protected, since indexing a Lua table can run a metamethod that
    // raises an error.
    lua_pushcfunction(L, &luahost::LookupDotted);
    lua_pushlstring(L, name.data(), name.size());
    if (luahost::ProtectedCall(L, 1, 1, handler, "Lua error looking up " + name) !=
        luahost::CallStatus::Ok) {
        // Cutting the stack back to base drops the handler and whatever the failed call left,
        // keeping only the script's own arguments.
        lua_settop(L, base);
        return 0;
    }
    // Only real functions pass. A table with a __call metamethod is reported as not found.
    if (!lua_isfunction(L, -1)) {
        engine::Log::Error("Lua function " + name + " not found; nothing called");
        lua_settop(L, base);
        return 0;
    }
    // The arguments are copied, not moved, so slots 1 to base stay in place and the loop can use
    // absolute indices.
    for (int i = 3; i <= base; ++i) {
        lua_pushvalue(L, i);
    }
    if (luahost::ProtectedCall(L, nargs, LUA_MULTRET, handler, "Lua error in " + name) !=
        luahost::CallStatus::Ok) {
        lua_settop(L, base);
        return 0;
    }
    // The protected call replaces the function and its arguments with the results, which start
    // just above the handler. With base 3 the handler is at 4, so two results end at 6 and count
    // is 2.
    int count = lua_gettop(L) - handler;
    lua_createtable(L, count, 0);
    for (int i = 1; i <= count; ++i) {
        lua_pushvalue(L, handler + i);
        // The new table sits above the results, so handler + i still finds each one. A nil result
        // leaves a hole at its position and the later ones keep theirs.
        lua_rawseti(L, -2, i);
    }
    return 1;
}

// A Util function written against the Lua API, with the context as its upvalue.
void SetContextFunction(lua_State* L, const char* name, lua_CFunction body, Context context,
                        std::string signature, const char* doc) {
    // Needs the global Util table to exist already.
    lua_getglobal(L, "Util");
    lua_pushstring(L, name);
    // Lua owns the memory of this userdata, and the shared pointer built in it keeps the context
    // alive for as long as the function exists.
    new (lua_newuserdata(L, sizeof(Context))) Context(std::move(context));
    lua_createtable(L, 0, 1);
    // The finalizer runs the shared pointer's destructor, since Lua frees only the raw bytes. It
    // is set after the value is constructed, so it can never run on unbuilt memory, and before
    // lua_setmetatable, because some Lua versions look for __gc only at that moment.
    lua_pushcfunction(L, &luahost::detail::DestroyValue<Context>);
    lua_setfield(L, -2, "__gc");
    lua_setmetatable(L, -2);
    lua_pushcclosure(L, body, 1);
    // Stores the closure under the name pushed earlier. The raw form bypasses any __newindex
    // metamethod on the table.
    lua_rawset(L, -3);
    lua_pop(L, 1);
    // The listing is optional: without one the function still works and is merely not described.
    if (luahost::ApiListing* api = luahost::ApiOf(L)) {
        api->Add("Util", luahost::ApiListing::Kind::Static, std::move(signature), doc);
    }
}

}  // namespace

// Takes the context by value and moves it into shared ownership, so the caller's copy may go away
// afterwards. That covers the folders, but the pointers inside are borrowed.
void BindUtil(lua_State* L, UtilLuaContext contextValue) {
    auto context = std::make_shared<const UtilLuaContext>(std::move(contextValue));
    luahost::ClassBinder<luahost::NoInstances>(L, "Util")
        .Doc("Paths, conversions, random numbers, logging and scene look-ups for the scripts.")
        .StaticField("DataPath", [context] { return Util::DataPath(context->folders); })
        .Doc("The writable content folder (where the content is installed), ending in \"/\".")
        .StaticField("NetAvailable",
                     [] { return Util::NetAvailable(engine::CurrentReachability()); })
        .Doc("True unless the network is unreachable.")
        .StaticField("IsWifi", [] { return Util::IsWifi(engine::CurrentReachability()); })
        .Doc("True when the network is reached through Wi-Fi or cable.")
        .Static("AppContentPath", [context] { return Util::AppContentPath(context->folders); })
        .Doc("Where the packaged, read-only content lies, ending in \"/\".")
        .Static("GetRelativePath", [context] { return Util::GetRelativePath(context->folders); })
        .Doc("The base address asset bundles are loaded from, ending in \"/\".")
        .Static("GetFileText", [](const std::string& path) { return Util::GetFileText(path); })
        .Doc("The whole text of a file; an error naming the file when it cannot be read.")
        .Static("md5", [](std::string_view source) { return Util::md5(source); })
        .Doc("The MD5 of the text's bytes, 32 lower-case hex digits.")
        .Static("md5file", [](const std::string& file) { return Util::md5file(file); })
        .Doc("The MD5 of a file's bytes; an error when it cannot be read.")
        .Static<&IntOfNumber, &IntOfText>("Int")
        .Doc(
            "A number rounded (halves to even) or numeric text, as a 32-bit integer; an error out "
            "of range.")
        .Static<&LongOfNumber, &LongOfText>("Long")
        .Doc(
            "A number rounded (halves to even) or numeric text, as a 64-bit integer; an error out "
            "of range.")
        .Static<&FloatOfNumber, &FloatOfText>("Float")
        .Doc("A number or numeric text in single precision, rounded to 2 decimals.")
        .Static("Random",
                [context](double min, double max) -> luahost::LuaValue {
                    // Whole numbers take the integer form, as the engine's overloads do.
                    auto whole = [](double v) {
                        // The range test keeps the casts to int below defined. Infinity and
                        // 3000000000 equal their own floor but fail it, and NaN fails the first
                        // comparison, so all of these take the float form.
                        return std::floor(v) == v && v >= std::numeric_limits<int>::min() &&
                               v <= std::numeric_limits<int>::max();
                    };
                    // Both bounds must be whole: Random(1, 10) draws an integer, while Random(1,
                    // 10.5) draws a float. Lua's 1.0 counts as whole too.
                    if (whole(min) && whole(max)) {
                        return Util::Random(*context->random, static_cast<int>(min),
                                            static_cast<int>(max));
                    }
                    return Util::Random(*context->random, static_cast<float>(min),
                                        static_cast<float>(max));
                })
        .Doc(
            "Whole numbers: an integer from min up to max (excluded); otherwise a number from min "
            "to max (both included).")
        .Static("Uid", [](std::string_view uid) { return Util::Uid(uid); })
        .Doc("The part of a uid after its last \"_\" (the whole text when it has none).")
        .Static("GetTime", [] { return Util::GetTime(); })
        .Doc("Milliseconds since 1970-01-01 00:00 UTC.")
        .Static("Log", [](std::string_view text) { Util::Log(text); })
        .Doc("Writes the text to the log at info level.")
        .Static("LogWarning", [](std::string_view text) { Util::LogWarning(text); })
        .Doc("Writes the text to the log as a warning.")
        .Static("LogError", [](std::string_view text) { Util::LogError(text); })
        .Doc("Writes the text to the log as an error.")
        .Static("ClearMemory",
                [context] {
                    // Without a running manager the call quietly does nothing.
                    if (luahost::LuaManager* lua = FindLuaManager(context->scene)) {
                        lua->LuaGC();
                    }
                })
        .Doc("Runs a full Lua garbage collection.")
        .Static("CheckEnvironment", [] { return Util::CheckEnvironment(); })
        .Doc("Always true on this host (kept for scripts that ask).")
        .Static("CheckRuntimeFile",
                [context] {
                    // This host has no generated binding folder to check.
                    return Util::CheckRuntimeFile(context->folders, {});
                })
        .Doc("0 outside the editor; a negative number when the packaged content is missing.")
        .Static<&ChildOfObject, &ChildOfTransform>("Child")
        .Doc("The object at a relative path (\"A/B\") under the object, or nil.")
        .Static<&PeerOfObject, &PeerOfTransform>("Peer")
        .Doc("The object at a relative path under the object's parent (a sibling path), or nil.")
        .Static<&ClearChildOfObject, &ClearChildOfTransform>("ClearChild")
        .Doc("Destroys every child of the object at the end of the frame.")
        .Static<&GetOnObject, &GetOnTransform, &GetOnComponent>("Get")
        .Doc(
            "The component of that type on the object at a relative path, or nil (from a component "
            "the path must exist).");
    // These two come after the binder chain because SetContextFunction fetches the Util table by
    // its global name.
    SetContextFunction(
        L, "Add", &luahost::Guarded<&AddBody>, context,
        "Util.Add(GameObject|Transform?, string) -> Component?",
        "Replaces every component of that type name on the object with a new one, returned.");
    SetContextFunction(L, "CallMethod", &luahost::Guarded<&CallMethodBody>, context,
                       "Util.CallMethod(string, string, any...) -> any[]",
                       "Calls module.func(...) by name and returns its results as an array "
                       "(nothing when missing).");
}

}  // namespace luagame
