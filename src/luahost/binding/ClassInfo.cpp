/*
 * Recognizes bound objects by their metatables and pushes handle objects so that a live userdata
 * is reused. A lookup that misses the per-thread slots reads mt[1] here and refills its slot. A
 * value that is a handle, a derived class or simply wrong then goes through ObjectAtSlow, which
 * ends in a converted pointer, a null or an ArgError. Every function works on the caller's Lua
 * stack, so the pushes and pops must balance exactly.
 */
#include "luahost/binding/ClassInfo.h"

#include <atomic>

#include "engine/log/Log.h"

namespace luahost::detail {

// Starts at 1 because an unused slot has epoch 0, so a zeroed slot can't pass for a remembered
// one.
constinit std::atomic<uint64_t> infoEpoch{1};
thread_local constinit KnownClass knownClasses[kKnownClassSlots];

void ForgetClassInfos() {
    infoEpoch.fetch_add(1, std::memory_order_relaxed);
}

const ClassInfo* InfoOfMetatableAtTop(lua_State* L, const void* metatable) {
    lua_rawgeti(L, -1, 1);
    const ClassInfo* info = nullptr;
    // The size is compared before the magic is read, since another library's userdata may be too
    // small to hold one.
    if (lua_type(L, -1) == LUA_TUSERDATA && lua_objlen(L, -1) == sizeof(ClassInfo)) {
        auto* candidate = static_cast<const ClassInfo*>(lua_touserdata(L, -1));
        if (candidate->magic == ClassInfo::kMagic) {
            info = candidate;
            KnownClassSlot(metatable) = {metatable, info,
                                         infoEpoch.load(std::memory_order_relaxed)};
        }
    }
    lua_pop(L, 2);
    return info;
}

// Checks neither size nor magic, so `index` must hold a class metatable, as PushMetatable leaves
// it.
const ClassInfo* InfoOfMetatable(lua_State* L, int index) {
    lua_rawgeti(L, index, 1);
    auto* info = static_cast<const ClassInfo*>(lua_touserdata(L, -1));
    lua_pop(L, 1);
    return info;
}

bool PushMetatable(lua_State* L, const void* tag) {
    lua_pushlightuserdata(L, const_cast<void*>(tag));
    lua_rawget(L, LUA_REGISTRYINDEX);
    if (lua_type(L, -1) != LUA_TTABLE) {
        lua_pop(L, 1);
        return false;
    }
    return true;
}

std::string ClassName(lua_State* L, const void* tag) {
    if (!PushMetatable(L, tag)) {
        return "object";
    }
    lua_rawgeti(L, -1, 1);
    std::string name = "object";
    if (lua_type(L, -1) == LUA_TUSERDATA) {
        name = static_cast<const ClassInfo*>(lua_touserdata(L, -1))->name;
    }
    lua_pop(L, 2);
    return name;
}

void ThrowDestroyed(const ClassInfo* info, uint64_t id) {
    std::string described = info->describe ? info->describe(id) : std::string();
    std::string message = "Attempt to use destroyed " + info->name;
    if (!described.empty()) {
        message += " '" + described + "'";
    }
    throw ScriptError(std::move(message));
}

void* ObjectAtSlow(lua_State* L, int index, const void* tag, bool nullable, const ClassInfo* info) {
    if (info) {
        // SelfOf follows bases until the tag matches, with no test for null, so the tag must be
        // found in the chain first.
        for (const ClassInfo* c = info; c; c = c->base) {
            if (c->tag == tag) {
                return SelfAs(L, index, info, tag);
            }
        }
    } else if (nullable && lua_isnoneornil(L, index)) {
        return nullptr;
    }
    std::string expected = ClassName(L, tag);
    std::string got =
        info ? info->name
             : (lua_type(L, index) == LUA_TNONE ? "no value" : luaL_typename(L, index));
    throw ArgError(index, expected + " expected, got " + got);
}

namespace {

// The most derived class below `info` that `object` (of class `info`) belongs to.
const ClassInfo* MostDerived(const ClassInfo* info, void* object) {
    // Each downcast expects the pointer as its direct base, so the search goes down one level at a
    // time, passing on the converted pointer.
    for (const ClassInfo* d : info->derived) {
        if (void* down = d->downcast ? d->downcast(object) : nullptr) {
            return MostDerived(d, down);
        }
    }
    return info;
}

}  // namespace

void PushHandle(lua_State* L, const void* tag, uint64_t id, void* object) {
    if (!PushMetatable(L, tag)) {
        PushUnbound(L, tag);
        return;
    }
    lua_rawgeti(L, -1, 2);  // [mt, cache]
    lua_pushnumber(L, static_cast<lua_Number>(id));
    lua_rawget(L, -2);
    if (lua_type(L, -1) != LUA_TUSERDATA) {
        lua_pop(L, 1);
        auto* box = new (lua_newuserdata(L, sizeof(HandleBox))) HandleBox{id, nullptr};
        const ClassInfo* info = InfoOfMetatable(L, -3);
        const ClassInfo* actual = info ? MostDerived(info, object) : nullptr;
        // PushMetatable must come last: what it pushes is consumed by lua_setmetatable below, and
        // on failure the stack is unchanged for the else branch.
        if (actual && actual != info && PushMetatable(L, actual->tag)) {
            box->info = actual;
            lua_setmetatable(L, -2);
        } else {
            box->info = info;
            lua_pushvalue(L, -3);
            lua_setmetatable(L, -2);
        }
        // The entry goes into the cache of the class `tag` names, even if the userdata got a
        // derived metatable, because the lookup above reads that cache.
        lua_pushnumber(L, static_cast<lua_Number>(id));
        lua_pushvalue(L, -2);
        lua_rawset(L, -4);
    }
    // [mt, cache, box] becomes [box, cache], then [box].
    lua_replace(L, -3);
    lua_pop(L, 1);
}

void PushUnbound(lua_State* L, const void* tag) {
    (void)tag;
    engine::Log::Error("Lua host: pushing an object of a class that is not bound; nil given");
    lua_pushnil(L);
}

}  // namespace luahost::detail
