/*
 * Builds the Lua side of a bound class: a global class table for static operations and, unless the
 * class has no instances, a metatable kept in the registry under the class's tag. The binder's Set
 * functions take the value to store from the top of the stack, put it in the members or
 * static-fields table, and record its signature for the listing. An instance starts with the
 * members table as its __index; the first property, or dynamic members, swaps in a C function.
 * Binding only marks the member index as out of date, and a later lookup through the metamethods
 * rebuilds it. A base must be bound before InheritFrom copies its members.
 */
#include "luahost/binding/ClassBinder.h"

#include "engine/log/Log.h"

namespace luahost::detail {
namespace {

// Metatable slots of a class (see ClassInfo.h): 1 info, 2 identity cache, 3 members,
// 4 methods.
constexpr int kInfoSlot = 1;
constexpr int kCacheSlot = 2;
constexpr int kMembersSlot = 3;
constexpr int kMethodsSlot = 4;

// Names a key for error messages. Only real strings go through lua_tostring, which would turn a
// number on the stack into a string; a numeric key gives "(number)".
std::string KeyText(lua_State* L, int index) {
    if (lua_type(L, index) == LUA_TSTRING) {
        return lua_tostring(L, index);
    }
    return std::string("(") + luaL_typename(L, index) + ")";
}

// Value classes have no derived classes, so their userdata is the object itself.
void* PropertySelf(void* self, const PropertyEntry* entry, const ClassInfo* info) {
    if (entry->valueSelf) {
        return self;
    }
    // An inherited entry keeps the tag of the class that bound it, so the object is asked for as
    // that class and not as the derived one.
    return SelfOf(self, info, entry->owner);
}

// The nearest class from `info` up that has dynamic members, or null.
const ClassInfo* DynamicOwner(const ClassInfo* info) {
    for (const ClassInfo* c = info; c; c = c->base) {
        if (c->dynamicGet) {
            return c;
        }
    }
    return nullptr;
}

// Indexes the members table (upvalue 1) by name address into `info`, and puts the
// methods in the methods array (upvalue 3). Members are methods (functions) and
// property entries (full userdata), all under string keys.
void IndexMembers(lua_State* L, const ClassInfo* info) {
    std::vector<MemberSlot> found;
    int methods = 0;
    lua_pushnil(L);
    while (lua_next(L, lua_upvalueindex(1)) != 0) {
        if (lua_type(L, -2) == LUA_TSTRING) {
            MemberSlot slot;
            // An identity holds only while its string is alive; the members table keeps the names
            // alive for as long as the index uses them.
            slot.key = KeyIdentity(L, -2, *info);
            if (lua_type(L, -1) == LUA_TUSERDATA) {
                slot.property = static_cast<const PropertyEntry*>(lua_touserdata(L, -1));
            } else {
                // Numbers start at 1, as Lua arrays do. A rebuild may walk the table in another
                // order, so the slot's number and the methods array have to be written together.
                slot.method = ++methods;
                lua_pushvalue(L, -1);
                lua_rawseti(L, lua_upvalueindex(3), methods);
            }
            found.push_back(slot);
        }
        // Pops the value and leaves the key, which lua_next needs to go on.
        lua_pop(L, 1);
    }
    int bits = 2;
    // The size is a power of two, so that the mask below works, and at least twice the member
    // count: 5 members need 10, so bits goes from 2 to 4 and gives 16 slots. With no members it
    // stays at 4 empty slots.
    while ((size_t{1} << bits) < 2 * found.size()) {
        ++bits;
    }
    std::vector<MemberSlot> members(size_t{1} << bits);
    const size_t mask = members.size() - 1;
    for (const MemberSlot& slot : found) {
        size_t i = MemberHome(slot.key, bits);
        // Linear probing that wraps at the end. It stops because at least half of the slots are
        // empty.
        while (members[i].key) {
            i = (i + 1) & mask;
        }
        members[i] = slot;
    }
    info->members = std::move(members);
    info->memberBits = bits;
    info->membersChanged = false;
}

// The bound member whose name is `key` (members have string keys only).
const MemberSlot* FindMember(lua_State* L, const ClassInfo* info, const void* key) {
    if (!key) {
        return nullptr;
    }
    // The rebuild is put off until a lookup, so binding many members in a row costs one rebuild.
    // It reads upvalues 1 and 3 of the running function, so this may be called only from a
    // metamethod closure made with members, info and methods.
    if (info->membersChanged) {
        IndexMembers(L, info);
    }
    return FindMember(*info, key);
}

}  // namespace

// __index of instances of a class with dynamic members (or a base that has them): the
// same as IndexAt, but a name is looked up by its address first, as most are dynamic
// members, which make their own look for a refused call (see DynamicMembers).
int DynamicIndexWith(lua_State* L, void* self, const ClassInfo* info) {
    const void* key = KeyIdentity(L, 2, *info);
    if (const MemberSlot* member = FindMember(L, info, key)) {
        if (!member->property) {
            // The index holds only the method's number; the function itself comes from the methods
            // array, without a second lookup by name.
            lua_rawgeti(L, lua_upvalueindex(3), member->method);
            return 1;
        }
        const PropertyEntry* entry = member->property;
        const int results = entry->get(L, entry, PropertySelf(self, entry, info));
        if (entry->mayCallLua) {
            ThrowIfCallRefused(L);
        }
        return results;
    }
    // Reached only when no bound member has the name, so a bound member hides a dynamic one. The
    // owner may be a base, hence the conversion of self to the owner's class.
    if (const ClassInfo* owner = DynamicOwner(info)) {
        if (owner->dynamicGet(L, SelfOf(self, info, owner->tag), key, owner->dynamicContext) > 0) {
            return 1;
        }
    }
    lua_pushnil(L);
    return 1;
}

// __newindex of instances: upvalues members, info, methods.
int NewIndexWith(lua_State* L, void* self, const ClassInfo* info) {
    const void* key = KeyIdentity(L, 2, *info);
    const MemberSlot* member = FindMember(L, info, key);
    // Dynamic members get a write only for names that are not bound; when they refuse it, the
    // error below is raised.
    if (!member) {
        if (const ClassInfo* owner = DynamicOwner(info)) {
            const bool done =
                owner->dynamicSet(L, SelfOf(self, info, owner->tag), key, owner->dynamicContext);
            if (done) {
                return 0;
            }
        }
    }
    // A method counts as no field here, so a script cannot assign over it on an instance.
    if (!member || !member->property) {
        throw ScriptError(info->name + " has no field '" + KeyText(L, 2) + "'");
    }
    const PropertyEntry* entry = member->property;
    if (!entry->set) {
        throw ScriptError("field '" + KeyText(L, 2) + "' of " + info->name + " is read-only");
    }
    void* object = PropertySelf(self, entry, info);
    // The setter reads its value from stack index 3 and knows nothing of the field, so a failed
    // conversion is thrown again with the field and class named.
    try {
        entry->set(L, entry, object);
    } catch (const ArgError& e) {
        throw ScriptError("bad value for field '" + KeyText(L, 2) + "' of " + info->name + " (" +
                          e.what() + ")");
    }
    if (entry->mayCallLua) {
        ThrowIfCallRefused(L);
    }
    return 0;
}

namespace {

// __index / __newindex of a class table: upvalue 1 the static fields, 2 the class name.
int StaticIndexBody(lua_State* L) {
    // Works on a copy of the key, as lua_rawget replaces the key with what it finds.
    lua_pushvalue(L, 2);
    lua_rawget(L, lua_upvalueindex(1));
    // Anything but a property entry is returned as it is, which for an unknown name is nil.
    if (lua_type(L, -1) != LUA_TUSERDATA) {
        return 1;
    }
    auto* entry = static_cast<const PropertyEntry*>(lua_touserdata(L, -1));
    // The entry stays alive after the pop because the static-fields table still refers to it.
    lua_pop(L, 1);
    return entry->get(L, entry, nullptr);
}

int StaticNewIndexBody(lua_State* L) {
    lua_pushvalue(L, 2);
    lua_rawget(L, lua_upvalueindex(1));
    if (lua_type(L, -1) != LUA_TUSERDATA) {
        lua_pop(L, 1);
        // With the lookup result popped, the key and value are on top again, where lua_rawset
        // takes them. A raw write is needed because a normal one would come back to this
        // metamethod.
        lua_rawset(L, 1);  // scripts may add their own functions to a class table
        return 0;
    }
    auto* entry = static_cast<const PropertyEntry*>(lua_touserdata(L, -1));
    lua_pop(L, 1);
    std::string owner = lua_tostring(L, lua_upvalueindex(2));
    if (!entry->set) {
        throw ScriptError("field '" + KeyText(L, 2) + "' of " + owner + " is read-only");
    }
    try {
        return entry->set(L, entry, nullptr);
    } catch (const ArgError& e) {
        throw ScriptError("bad value for field '" + KeyText(L, 2) + "' of " + owner + " (" +
                          e.what() + ")");
    }
}

int ToStringBody(lua_State* L) {
    const ClassInfo* info = InfoAt(L, 1);
    // Something that is not a bound object gets a neutral text instead of an error.
    if (!info) {
        lua_pushstring(L, "object");
        return 1;
    }
    if (info->handle) {
        uint64_t id = static_cast<HandleBox*>(lua_touserdata(L, 1))->id;
        // A handle's userdata holds an id, not the object, so it can outlive the object; describe
        // is called only once the id still resolves.
        if (!info->resolve(id)) {
            lua_pushfstring(L, "%s (destroyed)", info->name.c_str());
        } else {
            std::string text = info->name + ": " + info->describe(id);
            lua_pushlstring(L, text.data(), text.size());
        }
    } else {
        lua_pushfstring(L, "%s: %p", info->name.c_str(), lua_touserdata(L, 1));
    }
    return 1;
}

// The __gc of the info userdata. The ClassInfo was built by placement new in memory Lua owns, so
// only its destructor is run here and Lua frees the block.
int DestroyInfo(lua_State* L) {
    ForgetClassInfos();
    static_cast<ClassInfo*>(lua_touserdata(L, 1))->~ClassInfo();
    return 0;
}

// Pushes the class table of `name`, creating it, and its metatable, when missing. A
// table scripts made first is kept and given the metatable.
void PushClassTable(lua_State* L, const std::string& name) {
    lua_getglobal(L, name.c_str());
    if (!lua_istable(L, -1)) {
        lua_pop(L, 1);
        lua_newtable(L);
        lua_pushvalue(L, -1);
        lua_setglobal(L, name.c_str());
    }
    // A metatable means the table was set up before, so making a second binder of the same name
    // keeps its static fields.
    if (lua_getmetatable(L, -1)) {
        lua_pop(L, 1);
        return;
    }
    lua_createtable(L, 1, 2);
    lua_newtable(L);  // static fields
    lua_pushvalue(L, -1);
    // Slot 1 of the class table's metatable is where SetProperty finds the static fields; the two
    // closures below share the same table as their upvalue.
    lua_rawseti(L, -3, 1);
    lua_pushvalue(L, -1);
    lua_pushcclosure(L, &Guarded<&StaticIndexBody>, 1);
    lua_setfield(L, -3, "__index");
    lua_pushstring(L, name.c_str());
    // Takes the remaining reference to the static fields and the name as its two upvalues, which
    // leaves the metatable on top.
    lua_pushcclosure(L, &Guarded<&StaticNewIndexBody>, 2);
    lua_setfield(L, -2, "__newindex");
    lua_setmetatable(L, -2);
}

// The members of the class of `metatable` changed: its index is built afresh.
void MembersChanged(lua_State* L, int metatable) {
    // `metatable` has to be an absolute index here and in UseIndexFunction, as both push values
    // before they use it again.
    lua_rawgeti(L, metatable, kInfoSlot);
    static_cast<ClassInfo*>(lua_touserdata(L, -1))->membersChanged = true;
    lua_pop(L, 1);
}

// Makes instances' __index the C function that also serves properties.
void UseIndexFunction(lua_State* L, int metatable) {
    lua_rawgeti(L, metatable, kInfoSlot);
    const bool dynamic = DynamicOwner(static_cast<const ClassInfo*>(lua_touserdata(L, -1)));
    lua_pop(L, 1);
    lua_rawgeti(L, metatable, kMembersSlot);
    lua_rawgeti(L, metatable, kInfoSlot);
    const auto* info = static_cast<const ClassInfo*>(lua_touserdata(L, -1));
    lua_rawgeti(L, metatable, kMethodsSlot);
    // The order of the three pushes above is the upvalue order the metamethods rely on: members,
    // info, methods.
    lua_pushcclosure(L, dynamic ? info->dynamicIndex : info->index, 3);
    lua_setfield(L, metatable, "__index");
    MembersChanged(L, metatable);
}

// The same for the classes derived from `info` that have their own __index function
// already, once `info` has dynamic members.
void UseDynamicIndexInDerived(lua_State* L, const ClassInfo* info) {
    for (const ClassInfo* d : info->derived) {
        if (PushMetatable(L, d->tag)) {
            lua_getfield(L, -1, "__index");
            const bool function = lua_iscfunction(L, -1);
            lua_pop(L, 1);
            if (function) {
                UseIndexFunction(L, lua_gettop(L));
            }
            lua_pop(L, 1);
        }
        // Goes down the whole hierarchy, since dynamic members of a base also serve classes
        // derived from it indirectly.
        UseDynamicIndexInDerived(L, d);
    }
}

}  // namespace

ClassBinderBase::ClassBinderBase(lua_State* L, std::string name, const void* tag, bool instances,
                                 const IndexFunctions& functions)
    : L_(L), name_(std::move(name)), tag_(tag) {
    PushClassTable(L, name_);
    lua_pop(L, 1);
    if (ApiListing* api = ApiOf(L)) {
        listed_ = true;
        api->AddClass(name_);
    }
    // A class already bound in this state keeps its metatable, so a second binder adds to it.
    // PushMetatable leaves the table on the stack when it finds one, hence the pop.
    if (!instances || PushMetatable(L, tag)) {
        if (instances) {
            lua_pop(L, 1);
        }
        return;
    }
    lua_newtable(L);
    int mt = lua_gettop(L);
    // The info lives in a userdata held by the metatable, so plain pointers to it stay good while
    // the metatable exists.
    auto* info = new (lua_newuserdata(L, sizeof(ClassInfo))) ClassInfo();
    info->tag = tag;
    info->name = name_;
    info->index = functions.index;
    info->dynamicIndex = functions.dynamicIndex;
    info->newIndex = functions.newIndex;
    lua_pushliteral(L, "name");
    // Tries whether lua_topointer gives an address for a string on this runtime; PUC Lua 5.1 gives
    // null for one.
    info->keysByPointer = lua_topointer(L, -1) != nullptr;
    lua_pop(L, 1);
    lua_createtable(L, 0, 1);
    lua_pushcfunction(L, &DestroyInfo);
    lua_setfield(L, -2, "__gc");
    lua_setmetatable(L, -2);
    lua_rawseti(L, mt, kInfoSlot);

    lua_newtable(L);  // identity cache: id -> userdata, weak values
    // Weak values let an object's userdata be collected once scripts drop it; the cache alone does
    // not keep it.
    lua_createtable(L, 0, 1);
    lua_pushstring(L, "v");
    lua_setfield(L, -2, "__mode");
    lua_setmetatable(L, -2);
    lua_rawseti(L, mt, kCacheSlot);

    lua_newtable(L);  // members
    lua_pushvalue(L, -1);
    lua_rawseti(L, mt, kMembersSlot);
    // While a class has only methods, Lua looks them up in this table directly, with no C call.
    lua_setfield(L, mt, "__index");
    lua_newtable(L);
    lua_rawseti(L, mt, kMethodsSlot);

    lua_rawgeti(L, mt, kMembersSlot);
    lua_rawgeti(L, mt, kInfoSlot);
    lua_rawgeti(L, mt, kMethodsSlot);
    // Writes go through a function from the start, unlike reads, because writing an unknown field
    // must be an error even in a class without properties.
    lua_pushcclosure(L, info->newIndex, 3);
    lua_setfield(L, mt, "__newindex");
    lua_pushcfunction(L, &Guarded<&ToStringBody>);
    lua_setfield(L, mt, "__tostring");
    lua_pushstring(L, name_.c_str());  // keeps scripts from replacing the metatable
    lua_setfield(L, mt, "__metatable");

    lua_pushlightuserdata(L, const_cast<void*>(tag));
    lua_pushvalue(L, mt);
    lua_rawset(L, LUA_REGISTRYINDEX);
    lua_pop(L, 1);
}

// Has to run after dynamicGet is set, as that is what DynamicOwner looks at to choose between the
// two __index functions.
void ClassBinderBase::UseIndexFunction() {
    if (PushMetatable(L_, tag_)) {
        detail::UseIndexFunction(L_, lua_gettop(L_));
        lua_pop(L_, 1);
    }
    if (const ClassInfo* info = Info()) {
        UseDynamicIndexInDerived(L_, info);
    }
}

// Null for a tag with no metatable, such as a table of static operations only. The pointer
// outlives the pop because the metatable holds the userdata.
ClassInfo* ClassBinderBase::Info() {
    if (!PushMetatable(L_, tag_)) {
        return nullptr;
    }
    lua_rawgeti(L_, -1, kInfoSlot);
    auto* info = static_cast<ClassInfo*>(lua_touserdata(L_, -1));
    lua_pop(L_, 2);
    return info;
}

void ClassBinderBase::Record(ApiListing::Kind kind, const std::string& signatures) {
    // Cleared first, so that a following Doc applies to this binding alone.
    last_.clear();
    ApiListing* api = ApiOf(L_);
    if (!api) {
        return;
    }
    size_t start = 0;
    // Overloads arrive as one text with a line each: "A.f()\nA.f(x)\n" has 13 characters, gives
    // entries starting at 0 and 6, and ends with start at 13. A property's text has no final
    // newline, so its end is the text's size.
    while (start < signatures.size()) {
        size_t end = signatures.find('\n', start);
        if (end == std::string::npos) {
            end = signatures.size();
        }
        if (end > start) {
            last_.emplace_back(kind, signatures.substr(start, end - start));
            api->Add(name_, kind, last_.back().second);
        }
        start = end + 1;
    }
}

void ClassBinderBase::DocLast(const char* text) {
    ApiListing* api = ApiOf(L_);
    if (!api) {
        return;
    }
    // Nothing has been recorded yet right after the binder is made, so the text goes to the class.
    if (last_.empty()) {
        api->DocumentClass(name_, text);
    }
    for (const auto& [kind, signature] : last_) {
        api->Document(name_, kind, signature, text);
    }
}

void ClassBinderBase::SetStatic(const char* name, const std::string& signature) {
    PushClassTable(L_, name_);
    // Turns function, table into table, name, function for the raw write, which bypasses the class
    // table's own __newindex.
    lua_insert(L_, -2);
    lua_pushstring(L_, name);
    lua_insert(L_, -2);
    lua_rawset(L_, -3);
    lua_pop(L_, 1);
    Record(ApiListing::Kind::Static, signature);
}

void ClassBinderBase::SetMethod(const char* name, const std::string& signature) {
    PushMetatable(L_, tag_);
    lua_rawgeti(L_, -1, kMembersSlot);
    // The stack is function, metatable, members, so -3 is the function; the last pop removes the
    // original along with the metatable.
    lua_pushvalue(L_, -3);
    lua_setfield(L_, -2, name);
    lua_pop(L_, 1);
    MembersChanged(L_, lua_gettop(L_));
    lua_pop(L_, 2);
    Record(ApiListing::Kind::Method, signature);
}

void ClassBinderBase::SetMeta(const char* name) {
    PushMetatable(L_, tag_);
    lua_insert(L_, -2);
    lua_setfield(L_, -2, name);
    lua_pop(L_, 1);
}

void ClassBinderBase::SetProperty(const char* name, bool isStatic, const std::string& signature) {
    if (isStatic) {
        PushClassTable(L_, name_);
        lua_getmetatable(L_, -1);
        lua_rawgeti(L_, -1, 1);
        // Above the entry lie the class table, its metatable and the static fields, so the entry
        // is at -4, and popping 4 clears them all.
        lua_pushvalue(L_, -4);
        lua_setfield(L_, -2, name);
        lua_pop(L_, 4);
        Record(ApiListing::Kind::StaticField, signature);
        return;
    }
    PushMetatable(L_, tag_);
    int mt = lua_gettop(L_);
    lua_rawgeti(L_, mt, kMembersSlot);
    lua_pushvalue(L_, mt - 1);
    lua_setfield(L_, -2, name);
    lua_pop(L_, 1);
    // A plain members table as __index would hand scripts the entry userdata itself, so from the
    // first property on a function has to run the getter.
    detail::UseIndexFunction(L_, mt);
    lua_pop(L_, 2);
    Record(ApiListing::Kind::Property, signature);
}

void ClassBinderBase::InheritFrom(const void* baseTag, void* (*upcast)(void*),
                                  void* (*downcast)(void*)) {
    if (!PushMetatable(L_, baseTag)) {
        engine::Log::Error("Lua binding: the base class of " + name_ + " is not bound yet");
        return;
    }
    int base = lua_gettop(L_);
    PushMetatable(L_, tag_);
    int mt = base + 1;

    lua_rawgeti(L_, base, kInfoSlot);
    lua_rawgeti(L_, mt, kInfoSlot);
    auto* info = static_cast<ClassInfo*>(lua_touserdata(L_, -1));
    auto* baseInfo = static_cast<ClassInfo*>(lua_touserdata(L_, -2));
    // Linked before the index function is chosen below, since DynamicOwner climbs through `base`
    // to find dynamic members.
    info->base = baseInfo;
    info->upcast = upcast;
    info->downcast = downcast;
    baseInfo->derived.push_back(info);
    std::string baseName = info->base->name;
    lua_pop(L_, 2);

    // The class's own cache is dropped here, along with whatever it held, so the base has to be
    // set before objects of this class are pushed.
    lua_rawgeti(L_, base, kCacheSlot);  // one identity per object across the hierarchy
    lua_rawseti(L_, mt, kCacheSlot);

    bool baseHasProperties = false;
    lua_rawgeti(L_, mt, kMembersSlot);
    lua_rawgeti(L_, base, kMembersSlot);
    lua_pushnil(L_);
    // Copies the base's members once, so one bound to the base afterwards does not reach this
    // class. A name the class already has keeps its own member.
    while (lua_next(L_, -2) != 0) {
        baseHasProperties = baseHasProperties || lua_type(L_, -1) == LUA_TUSERDATA;
        lua_pushvalue(L_, -2);
        lua_rawget(L_, -5);
        bool own = !lua_isnil(L_, -1);
        lua_pop(L_, 1);
        if (own) {
            lua_pop(L_, 1);
        } else {
            // Makes a second copy of the key under the value: lua_rawset uses up one pair and the
            // first key remains for lua_next.
            lua_pushvalue(L_, -2);
            lua_insert(L_, -2);
            lua_rawset(L_, -5);
        }
    }
    lua_pop(L_, 2);
    MembersChanged(L_, mt);
    // Inherited properties need the function just as own ones do, and so do dynamic members
    // anywhere above; otherwise the members table still serves as __index.
    if (baseHasProperties || DynamicOwner(baseInfo)) {
        detail::UseIndexFunction(L_, mt);
    }
    lua_pop(L_, 2);
    if (ApiListing* api = ApiOf(L_)) {
        api->SetBase(name_, baseName);
    }
}

}  // namespace luahost::detail
