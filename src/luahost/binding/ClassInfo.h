#pragma once
// How bound C++ objects live in Lua. Two kinds:
// - value classes (e.g. Vector3): the object is copied into the userdata;
// - handle classes (HandleTraits specialized): the userdata holds only an id, resolved
//   on every use, so a destroyed object is a clear Lua error and never a dangling pointer.
// Each class has a metatable kept in the registry under its type tag; mt[1] is its
// ClassInfo, mt[2] the identity cache of handle classes (id -> userdata, weak values),
// mt[3] the members (name -> method or property entry), mt[4] the methods as an array
// for MemberSlot::method.

#include <atomic>
#include <concepts>
#include <cstdint>
#include <new>
#include <string>
#include <type_traits>
#include <vector>

#include <lua.hpp>

#include "luahost/binding/Errors.h"

namespace luahost {

// Specialize for a class Lua reaches only through ids:
//   template <> struct HandleTraits<Foo> {
//       static Foo* Resolve(uint64_t id);        // nullptr once the object is gone
//       static uint64_t IdOf(const Foo& foo);    // ids must stay below 2^53
//       static std::string Describe(uint64_t id);  // e.g. the object's name, for errors
//       // Optional: Resolve for an id taken from a Foo by IdOf, which the binding's own
//       // handles always hold; may skip a type check Resolve makes.
//       static Foo* ResolveOwn(uint64_t id);
//   };
template <class T>
struct HandleTraits {};

template <class T>
concept HandleType = requires(uint64_t id, const T& object) {
    { HandleTraits<T>::Resolve(id) } -> std::convertible_to<T*>;
    { HandleTraits<T>::IdOf(object) } -> std::convertible_to<uint64_t>;
    { HandleTraits<T>::Describe(id) } -> std::convertible_to<std::string>;
};

namespace detail {

template <class T>
struct TypeTag {
    static constexpr char id = 0;
};
template <class T>
const void* TagOf() {
    return &TypeTag<std::remove_cv_t<T>>::id;
}

struct PropertyEntry;

// A bound member found by the address of its name. Lua keeps one string per content, and
// the class's members table keeps every member name alive, so a key string at the same
// address is that name (see ClassInfo::keysByPointer for which address).
struct MemberSlot {
    const void* key = nullptr;
    const PropertyEntry* property = nullptr;  // null for a method
    int method = 0;                           // the method's index in the methods array
};

struct ClassInfo {
    static constexpr uint64_t kMagic = 0x4c7561486f737431;  // marks our own userdata
    uint64_t magic = kMagic;
    // The metamethods of instances (see IndexFunctionsAt in ClassBinder.h).
    lua_CFunction index = nullptr;
    lua_CFunction dynamicIndex = nullptr;
    lua_CFunction newIndex = nullptr;
    // Member names are known by lua_topointer where the runtime gives strings one (one
    // Lua call for the key instead of a type check and its text), else by their text.
    bool keysByPointer = false;
    const void* tag = nullptr;
    std::string name;
    const ClassInfo* base = nullptr;
    void* (*upcast)(void*) = nullptr;       // object of this class -> its base part
    void* (*downcast)(void*) = nullptr;     // base part -> this class, null when it is not one
    std::vector<const ClassInfo*> derived;  // bound classes with this one as base
    void* (*resolve)(uint64_t) = nullptr;   // handle classes only
    std::string (*describe)(uint64_t) = nullptr;
    bool handle = false;
    // Members found by name at access time, after the bound ones (see
    // ClassBinder::DynamicMembers); `self` is the object as this class, `key` the identity
    // of the key at index 2 (KeyIdentity).
    int (*dynamicGet)(lua_State* L, void* self, const void* key, const void* context) = nullptr;
    bool (*dynamicSet)(lua_State* L, void* self, const void* key, const void* context) = nullptr;
    const void* dynamicContext = nullptr;
    // Every bound member by its name's address (open addressing, a power of two in size),
    // built from the members table on first access after the binding changed it.
    mutable std::vector<MemberSlot> members;
    mutable int memberBits = 0;  // members.size() is 2^memberBits
    mutable bool membersChanged = true;
};

// Where a member name's address starts its search in a table of 2^bits slots.
inline size_t MemberHome(const void* key, int bits) {
    return (reinterpret_cast<uintptr_t>(key) * 0x9E3779B97F4A7C15u) >> (64 - bits);
}

inline const MemberSlot* FindMember(const ClassInfo& info, const void* key) {
    const size_t mask = (size_t{1} << info.memberBits) - 1;
    for (size_t i = MemberHome(key, info.memberBits);; i = (i + 1) & mask) {
        const MemberSlot& slot = info.members[i];
        if (slot.key == key) {
            return &slot;
        }
        if (!slot.key) {
            return nullptr;
        }
    }
}

struct HandleBox {
    uint64_t id;
    const ClassInfo* info;  // the class of its metatable, for the metamethods
};

// A value class's userdata: the object, then the class of its metatable, learnt by the
// first metamethod of the class run on it (null until then).
template <class V>
inline constexpr size_t kValueInfoAt = (sizeof(V) + alignof(void*) - 1) / alignof(void*) *
                                       alignof(void*);

// The key at `index` as the class's members are known (ClassInfo::keysByPointer); null for
// a key no member can have.
inline const void* KeyIdentity(lua_State* L, int index, const ClassInfo& info) {
    if (info.keysByPointer) {
        return lua_topointer(L, index);
    }
    return lua_type(L, index) == LUA_TSTRING ? lua_tostring(L, index) : nullptr;
}

// Every bound call checks its self, and the full check of a metatable takes four more
// Lua API calls than comparing its address. So the metatables found to be classes' are
// remembered per thread (as states are), in a few slots chosen by address. Destroying any
// ClassInfo, which happens only when its state closes, moves the epoch on, so a
// remembered pair never outlives its state, whichever thread closes it.
struct KnownClass {
    const void* metatable = nullptr;
    const ClassInfo* info = nullptr;
    uint64_t epoch = 0;
};
constexpr size_t kKnownClassSlots = 32;
extern constinit std::atomic<uint64_t> infoEpoch;
extern thread_local constinit KnownClass knownClasses[kKnownClassSlots];

inline KnownClass& KnownClassSlot(const void* metatable) {
    // Metatables lie some 64 bytes apart or more; the bits above that pick the slot.
    return knownClasses[(reinterpret_cast<uintptr_t>(metatable) >> 6) % kKnownClassSlots];
}

// The ClassInfo of the metatable at the top of the stack (popped), or null.
const ClassInfo* InfoOfMetatableAtTop(lua_State* L, const void* metatable);

// The ClassInfo of our userdata at `index`, or null for anything else.
inline const ClassInfo* InfoAt(lua_State* L, int index) {
    if (lua_type(L, index) != LUA_TUSERDATA || !lua_getmetatable(L, index)) {
        return nullptr;
    }
    const void* metatable = lua_topointer(L, -1);
    const KnownClass& known = KnownClassSlot(metatable);
    if (known.metatable == metatable && known.epoch == infoEpoch.load(std::memory_order_relaxed)) {
        lua_pop(L, 1);
        return known.info;
    }
    return InfoOfMetatableAtTop(L, metatable);
}
// Drops what InfoAt remembers; called whenever a ClassInfo is destroyed.
void ForgetClassInfos();
// Pushes the metatable of the class tagged `tag`; returns false (pushing nothing) when
// the class is not bound in this state.
bool PushMetatable(lua_State* L, const void* tag);
// The ClassInfo of the class metatable at `index`.
const ClassInfo* InfoOfMetatable(lua_State* L, int index);
// The bound name of the class, or "object" when it is not bound.
std::string ClassName(lua_State* L, const void* tag);

// ObjectAt past its common case (a value of exactly the class): `info` is what InfoAt
// found at `index`.
void* ObjectAtSlow(lua_State* L, int index, const void* tag, bool nullable, const ClassInfo* info);

// The object at `index` as the class tagged `tag` (upcast from a derived class when
// needed). Throws ArgError for a wrong type; for nil returns null when `nullable`.
// Throws ScriptError when a handle's object is gone.
inline void* ObjectAt(lua_State* L, int index, const void* tag, bool nullable) {
    const ClassInfo* info = InfoAt(L, index);
    if (info && info->tag == tag && !info->handle) {
        return lua_touserdata(L, index);
    }
    return ObjectAtSlow(L, index, tag, nullable, info);
}
[[noreturn]] void ThrowDestroyed(const ClassInfo* info, uint64_t id);
// The object behind the userdata `object` (at `index`) whose class is known to be `info`,
// as the class tagged `owner` (one of info's bases or info itself).
inline void* SelfOf(void* object, const ClassInfo* info, const void* owner) {
    if (info->handle) {
        const uint64_t id = static_cast<HandleBox*>(object)->id;
        object = info->resolve(id);
        if (!object) {
            ThrowDestroyed(info, id);
        }
    }
    for (const ClassInfo* c = info; c->tag != owner; c = c->base) {
        object = c->upcast(object);
    }
    return object;
}
inline void* SelfAs(lua_State* L, int index, const ClassInfo* info, const void* owner) {
    return SelfOf(lua_touserdata(L, index), info, owner);
}

// Pushes the one userdata of the object (`object` is a T* for the class tagged `tag`).
// A new userdata gets the most derived bound class the object is an instance of.
void PushHandle(lua_State* L, const void* tag, uint64_t id, void* object);
// Pushes nil and logs: pushing an object of a class that was never bound.
void PushUnbound(lua_State* L, const void* tag);

// The metatable is set only once the copy exists, so __gc never sees a half-made object.
template <class T>
void PushValue(lua_State* L, T&& value) {
    using V = std::remove_cvref_t<T>;
    static_assert(alignof(V) <= 8, "bound value classes need at most 8-byte alignment");
    if (!PushMetatable(L, TagOf<V>())) {
        PushUnbound(L, TagOf<V>());
        return;
    }
    void* data = lua_newuserdata(L, kValueInfoAt<V> + sizeof(const ClassInfo*));
    new (static_cast<char*>(data) + kValueInfoAt<V>) const ClassInfo*(nullptr);
    new (data) V(std::forward<T>(value));
    lua_insert(L, -2);
    lua_setmetatable(L, -2);
}

// A handle's userdata holds an id its class's IdOf gave (PushHandle is its only maker),
// so it resolves through ResolveOwn where the traits have one.
template <class T>
void* ResolveHandle(uint64_t id) {
    if constexpr (requires { HandleTraits<T>::ResolveOwn(id); }) {
        return HandleTraits<T>::ResolveOwn(id);
    } else {
        return HandleTraits<T>::Resolve(id);
    }
}
template <class T>
std::string DescribeHandle(uint64_t id) {
    return HandleTraits<T>::Describe(id);
}
template <class T>
int DestroyValue(lua_State* L) {
    static_cast<T*>(lua_touserdata(L, 1))->~T();
    return 0;
}

}  // namespace detail
}  // namespace luahost
