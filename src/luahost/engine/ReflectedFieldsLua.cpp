// Reflected component fields as Lua properties, through the type registry: a component
// with no binding of its own comes to Lua as a Component whose reflected fields read and
// write by name; a bound component type gets its reflected fields next to its bound ones.

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <limits>
#include <string>
#include <type_traits>
#include <typeinfo>

#include "engine/reflect/TypeRegistry.h"
#include "luahost/binding/ClassBinder.h"
#include "luahost/engine/EngineHandles.h"
#include "luahost/engine/EngineLua.h"
#include "luahost/engine/EngineLua_private.h"

namespace luahost::detail {
namespace {

using engine::Color;
using engine::Component;
using engine::FieldKind;
using engine::FieldType;
using engine::FieldValue;
using engine::GameObject;
using engine::TypeInfo;
using engine::TypeRegistry;
using engine::Vector2;
using engine::Vector3;

// Lets scripts read and write reflected component fields by name. BindReflectedFields installs
// GetReflected and SetReflected as the dynamic members of Component, with the type registry as
// their context, so the registry must outlive the Lua state. Both find the component's type, then
// the field named by the key at stack index 2. A read continues through FieldInfo::Get and
// PushField, a write through ToField and FieldInfo::Set. PushField and ToField recurse over the
// field type, and both rely on strict stack balance.
std::string KeyText(lua_State* L) {
    return lua_type(L, 2) == LUA_TSTRING ? lua_tostring(L, 2)
                                         : std::string("(") + luaL_typename(L, 2) + ")";
}

// Must leave exactly one value on the stack on each path, because the List and Struct cases store
// whatever is on top right after recursing. The alternative held in `value` has to match
// `type.kind`: std::get throws on a mismatch.
void PushField(lua_State* L, const FieldValue& value, const FieldType& type) {
    double number = 0;
    switch (type.kind) {
        case FieldKind::Bool:
            lua_pushboolean(L, std::get<bool>(value));
            return;
        case FieldKind::Int:
        case FieldKind::Float:
        case FieldKind::Double:
            engine::reflect_detail::NumberOf(value, number);
            lua_pushnumber(L, number);
            return;
        case FieldKind::String:
        case FieldKind::Enum: {  // enums travel as their names
            const auto& text = std::get<std::string>(value);
            // Pushed with its length, so a string holding zero bytes arrives whole.
            lua_pushlstring(L, text.data(), text.size());
            return;
        }
        case FieldKind::Vector2:
            Stack<Vector2>::Push(L, std::get<Vector2>(value));
            return;
        case FieldKind::Vector3:
            Stack<Vector3>::Push(L, std::get<Vector3>(value));
            return;
        case FieldKind::Color:
            Stack<Color>::Push(L, std::get<Color>(value));
            return;
        case FieldKind::ObjectRef: {
            // The field stores an id, not a pointer, so the target is looked up on each read. A
            // dynamic_cast of null is null, so an id that resolves to nothing and a target of
            // another type take the same route into PushResult.
            engine::Object* target =
                engine::ObjectTable::Resolve(std::get<engine::ObjectRef>(value).id);
            PushResult(L, dynamic_cast<GameObject*>(target));
            return;
        }
        case FieldKind::ComponentRef: {
            engine::Object* target =
                engine::ObjectTable::Resolve(std::get<engine::ObjectRef>(value).id);
            PushResult(L, dynamic_cast<Component*>(target));
            return;
        }
        case FieldKind::List: {
            const auto& list = std::get<engine::FieldList>(value);
            lua_createtable(L, static_cast<int>(list.size()), 0);
            for (size_t i = 0; i < list.size(); ++i) {
                PushField(L, list[i], *type.element);
                // Lua lists start at 1, so element 0 goes to slot 1. The element is on top and the
                // table just below it, at -2.
                lua_rawseti(L, -2, static_cast<int>(i + 1));
            }
            return;
        }
        case FieldKind::Struct: {  // a copy: writing into it changes nothing
            const auto& fields = std::get<engine::FieldStruct>(value);
            lua_createtable(L, 0, static_cast<int>(fields.size()));
            for (const engine::FieldEntry& entry : fields) {
                // The entry carries only a name and a value; its type comes from the struct's own
                // field list. An entry the type does not know is left out of the table.
                if (const engine::FieldInfo* f = type.structInfo->FindField(entry.name)) {
                    lua_pushlstring(L, entry.name.data(), entry.name.size());
                    PushField(L, entry.value, f->type());
                    // Takes the value at -1 and the key at -2 and pops both, which leaves the
                    // table on top for the next entry.
                    lua_rawset(L, -3);
                }
            }
            return;
        }
    }
    // Reached only by a kind without a case above; it keeps the promise of one pushed value.
    lua_pushnil(L);
}

// Timers, intervals and speeds: a NaN or infinite one never comes due (and no scene file
// can hold one either).
bool FiniteFor(const FieldType& type, double number, std::string& error) {
    const bool isFloat = type.kind == FieldKind::Float;
    if ((isFloat || type.kind == FieldKind::Double) &&
        !(std::fabs(number) <=
          (isFloat ? std::numeric_limits<float>::max() : std::numeric_limits<double>::max()))) {
        char text[32];
        std::snprintf(text, sizeof text, "%.14g", std::isnan(number) ? NAN : number);
        error = std::string("expected a finite number, got ") + text;
        if (std::isfinite(number)) {
            error += " (beyond a float)";
        }
        return false;
    }
    return true;
}

// The Lua value at `index` as a field value for `type`; the reflection checks the rest.
// Returns false with `error` for a value no field of that type could take.
bool ToField(lua_State* L, int index, const FieldType& type, FieldValue& out, std::string& error) {
    bool isRef = type.kind == FieldKind::ObjectRef || type.kind == FieldKind::ComponentRef;
    switch (lua_type(L, index)) {
        case LUA_TNIL:
            if (isRef) {
                out = engine::ObjectRef{};
                return true;
            }
            break;
        case LUA_TBOOLEAN:
            out = lua_toboolean(L, index) != 0;
            return true;
        case LUA_TNUMBER: {
            const double number = lua_tonumber(L, index);
            if (!FiniteFor(type, number, error)) {
                return false;
            }
            out = number;
            return true;
        }
        case LUA_TSTRING: {
            size_t len = 0;
            const char* text = lua_tolstring(L, index, &len);
            out = std::string(text, len);
            return true;
        }
        case LUA_TUSERDATA: {
            const ClassInfo* info = InfoAt(L, index);
            if (!info) {
                break;
            }
            void* data = lua_touserdata(L, index);
            if (info->handle) {
                uint64_t id = static_cast<HandleBox*>(data)->id;
                if (!info->resolve(id)) {
                    ThrowDestroyed(info, id);
                }
                out = engine::ObjectRef{id};
            } else if (info->tag == TagOf<Vector2>()) {
                out = *static_cast<const Vector2*>(data);
            } else if (info->tag == TagOf<Vector3>()) {
                out = *static_cast<const Vector3*>(data);
            } else if (info->tag == TagOf<Color>()) {
                out = *static_cast<const Color*>(data);
            } else {
                error = "expected " + type.Describe() + ", got " + info->name;
                return false;
            }
            return true;
        }
        case LUA_TTABLE:
            if (type.kind == FieldKind::List) {
                engine::FieldList list;
                int n = static_cast<int>(lua_objlen(L, index));
                list.reserve(n);
                for (int i = 1; i <= n; ++i) {
                    lua_rawgeti(L, index, i);
                    FieldValue element;
                    bool ok = ToField(L, lua_gettop(L), *type.element, element, error);
                    lua_pop(L, 1);
                    if (!ok) {
                        error = "element " + std::to_string(i) + ": " + error;
                        return false;
                    }
                    list.push_back(std::move(element));
                }
                out = std::move(list);
                return true;
            }
            if (type.kind == FieldKind::Struct) {
                engine::FieldStruct fields;
                lua_pushnil(L);
                while (lua_next(L, index) != 0) {
                    const engine::FieldInfo* f =
                        lua_type(L, -2) == LUA_TSTRING
                            ? type.structInfo->FindField(lua_tostring(L, -2))
                            : nullptr;
                    if (!f) {
                        lua_pop(L, 1);
                        std::string key = lua_type(L, -1) == LUA_TSTRING
                                              ? lua_tostring(L, -1)
                                              : std::string("(") + luaL_typename(L, -1) + ")";
                        lua_pop(L, 1);
                        error = "unknown field '" + key + "' on " + type.structInfo->name();
                        return false;
                    }
                    FieldValue member;
                    bool ok = ToField(L, lua_gettop(L), f->type(), member, error);
                    lua_pop(L, 1);
                    if (!ok) {
                        lua_pop(L, 1);
                        error = "field '" + f->name() + "': " + error;
                        return false;
                    }
                    fields.push_back({f->name(), std::move(member)});
                }
                out = std::move(fields);
                return true;
            }
            break;
        default:
            break;
    }
    error = "expected " + type.Describe() + ", got " + luaL_typename(L, index);
    return false;
}

// The fields scripts used lately, by the component's C++ type and the address of the key
// (a Lua string, kept alive in `keys` once here), so that a field is found by name once
// and then reached at once. A component's type and with it its script name
// (TypeName() gives a type's own text) and the places of the reflected type's part and
// of its number members in it are the same for every object of its C++ type. Dropped
// whenever the registry changes.
struct FieldCache {
    struct Slot {
        const std::type_info* dynamicType = nullptr;
        const void* key = nullptr;  // the key's identity (see ClassBinder::DynamicMembers)
        // Of the number member (kind Int, Float or Double), else of the reflected type's
        // part, from the Component part.
        ptrdiff_t offset = 0;
        FieldKind number = FieldKind::Bool;  // Bool: not read and written in place
        const TypeInfo* type = nullptr;
        const engine::FieldInfo* field = nullptr;
    };
    static constexpr size_t kSlots = 64;

    const TypeRegistry* types = nullptr;
    uint64_t generation = 0;
    // The registry holds this cache's userdata under its address and, under the address
    // of `keys`, the table whose keys are the names in the slots.
    char keys = 0;
    Slot slots[kSlots];
};

bool InPlace(const FieldCache::Slot& slot) {
    return slot.number != FieldKind::Bool;
}

// FindField past its common case: finds the field by name and fills `slot` with it.
[[gnu::noinline]] const FieldCache::Slot* FillSlot(lua_State* L, const void* key, FieldCache& cache,
                                                   FieldCache::Slot& slot, Component& c,
                                                   void*& at) {
    const TypeInfo* type = cache.types->Of(c);
    void* owner = type ? type->Cast(c) : nullptr;
    if (!owner) {
        return nullptr;
    }
    const engine::FieldInfo* f =
        key && lua_type(L, 2) == LUA_TSTRING ? type->FindField(lua_tostring(L, 2)) : nullptr;
    if (!f) {
        throw ScriptError(type->name() + " has no field '" + KeyText(L) + "'");
    }
    if (cache.generation != cache.types->Generation()) {
        std::fill(std::begin(cache.slots), std::end(cache.slots), FieldCache::Slot{});
        cache.generation = cache.types->Generation();
    }
    lua_pushlightuserdata(L, &cache.keys);
    lua_rawget(L, LUA_REGISTRYINDEX);
    lua_pushvalue(L, 2);
    lua_pushboolean(L, 1);
    lua_rawset(L, -3);
    lua_pop(L, 1);
    const FieldKind kind = f->type().kind;
    void* member = f->NumberMember(owner);
    const bool inPlace =
        member && (kind == FieldKind::Int || kind == FieldKind::Float || kind == FieldKind::Double);
    at = inPlace ? member : owner;
    slot = {&typeid(c),
            key,
            static_cast<char*>(at) - reinterpret_cast<char*>(&c),
            inPlace ? kind : FieldKind::Bool,
            type,
            f};
    return &slot;
}

// The field `key` names on `c`, with `at` pointing at its number member (in place) or at
// `c` as an object of its reflected type; null when c's type has no reflected fields.
// Throws for a missing field.
const FieldCache::Slot* FindField(lua_State* L, const void* key, const void* context, Component& c,
                                  void*& at) {
    auto* cache = static_cast<FieldCache*>(const_cast<void*>(context));
    const std::type_info* dynamicType = &typeid(c);
    const uintptr_t bits =
        (reinterpret_cast<uintptr_t>(dynamicType) >> 3) ^ (reinterpret_cast<uintptr_t>(key) >> 4);
    FieldCache::Slot& slot = cache->slots[bits % FieldCache::kSlots];
    if (slot.key == key && slot.dynamicType == dynamicType && key &&
        cache->generation == cache->types->Generation()) {
        at = reinterpret_cast<char*>(&c) + slot.offset;
        return &slot;
    }
    return FillSlot(L, key, *cache, slot, c, at);
}

// A dynamic member runs without Guarded's look for a refused call into Lua: the
// reflection's getters and setters (not the number members) may make one.
int GetReflected(lua_State* L, Component& c, const void* key, const void* context) {
    void* at = nullptr;
    const FieldCache::Slot* slot = FindField(L, key, context, c, at);
    if (!slot) {
        return 0;
    }
    switch (slot->number) {
        case FieldKind::Int:
            lua_pushnumber(L, *static_cast<const int*>(at));
            return 1;
        case FieldKind::Float:
            lua_pushnumber(L, *static_cast<const float*>(at));
            return 1;
        case FieldKind::Double:
            lua_pushnumber(L, *static_cast<const double*>(at));
            return 1;
        default:
            break;
    }
    PushField(L, slot->field->Get(at), slot->field->type());
    ThrowIfCallRefused(L);
    return 1;
}

// A number that fits the number member at once; anything else takes the reflection's
// way, which also words the error.
bool SetInPlace(lua_State* L, const FieldCache::Slot& slot, void* at) {
    if (!InPlace(slot) || lua_type(L, 3) != LUA_TNUMBER) {
        return false;
    }
    const double number = lua_tonumber(L, 3);
    switch (slot.number) {
        case FieldKind::Int:
            if (number >= std::numeric_limits<int>::min() &&
                number <= std::numeric_limits<int>::max() && number == std::trunc(number)) {
                *static_cast<int*>(at) = static_cast<int>(number);
                return true;
            }
            return false;
        case FieldKind::Float:
            if (std::fabs(number) <= std::numeric_limits<float>::max()) {
                *static_cast<float*>(at) = static_cast<float>(number);
                return true;
            }
            return false;
        case FieldKind::Double:
            if (std::fabs(number) <= std::numeric_limits<double>::max()) {
                *static_cast<double*>(at) = number;
                return true;
            }
            return false;
        default:
            return false;
    }
}

bool SetReflected(lua_State* L, Component& c, const void* key, const void* context) {
    void* at = nullptr;
    const FieldCache::Slot* slot = FindField(L, key, context, c, at);
    if (!slot) {
        return false;
    }
    if (SetInPlace(L, *slot, at)) {
        return true;
    }
    const engine::FieldInfo* f = slot->field;
    // The whole object of the reflected type, not the number member alone.
    void* owner = InPlace(*slot) ? slot->type->Cast(c) : at;
    FieldValue value;
    std::string error;
    const bool done = ToField(L, 3, f->type(), value, error) && f->Set(owner, value, error);
    ThrowIfCallRefused(L);
    if (!done) {
        throw ScriptError("bad value for field '" + f->name() + "' of " + slot->type->name() +
                          " (" + error + ")");
    }
    return true;
}

// Text for the API listing only; conversion does not use it. It recurses for lists, so a list of
// GameObject references reads "GameObject?[]".
std::string LuaTypeName(const FieldType& type) {
    switch (type.kind) {
        case FieldKind::Bool:
            return "boolean";
        case FieldKind::Int:
            return "integer";
        case FieldKind::Float:
        case FieldKind::Double:
            return "number";
        case FieldKind::String:
            return "string";
        case FieldKind::Vector2:
            return "Vector2";
        case FieldKind::Vector3:
            return "Vector3";
        case FieldKind::Color:
            return "Color";
        case FieldKind::Enum:
            return "string (" + type.enumInfo->name + ")";
        case FieldKind::ObjectRef:
            return "GameObject?";
        case FieldKind::ComponentRef:
            return type.targetName + "?";
        case FieldKind::List:
            return LuaTypeName(*type.element) + "[]";
        case FieldKind::Struct:
            return "table (" + type.structInfo->name() + ", a copy)";
    }
    return "any";
}

}  // namespace

void BindReflectedFields(lua_State* L, const engine::TypeRegistry& types) {
    // Kept in the registry until the state closes; nothing in it needs destroying.
    static_assert(std::is_trivially_destructible_v<FieldCache>);
    auto* cache = new (lua_newuserdata(L, sizeof(FieldCache))) FieldCache();
    cache->types = &types;
    cache->generation = types.Generation();
    lua_pushlightuserdata(L, cache);
    lua_insert(L, -2);
    lua_rawset(L, LUA_REGISTRYINDEX);
    lua_pushlightuserdata(L, &cache->keys);
    lua_newtable(L);
    lua_rawset(L, LUA_REGISTRYINDEX);
    ClassBinder<Component>(L, "Component")
        .Doc(
            "A part of a scene object; every component type inherits from it. Its serialised "
            "fields read and write by name.")
        .DynamicMembers<&GetReflected, &SetReflected>(cache);
    ApiListing* api = ApiOf(L);
    if (!api) {
        return;
    }
    // Registered now; a type registered after the state opened still works, unlisted.
    types.ForEach([api, L](const TypeInfo& type) {
        if (!type.IsComponent()) {
            return;
        }
        // A bound class names its own base (now or when it is bound later).
        lua_getglobal(L, type.name().c_str());
        if (!lua_istable(L, -1)) {
            api->SetBase(type.name(), "Component");
        }
        lua_pop(L, 1);
        api->DocumentClass(type.name(), type.doc());
        for (const engine::FieldInfo& f : type.fields()) {
            api->Add(type.name(), ApiListing::Kind::Property,
                     type.name() + "." + f.name() + ": " + LuaTypeName(f.type()) + " (reflected)",
                     f.doc());
        }
    });
}

}  // namespace luahost::detail
