#pragma once
// Binds a C++ class (or a table of static operations) as a global Lua table:
//
//   ClassBinder<Vector3>(L, "Vector3")
//       .Doc("A 3D vector.")                           // the class's line in the listing
//       .Constructor<float, float, float>()            // Vector3.New(x, y, z)
//       .Field<&Vector3::x>("x")                       // v.x, v.x = 1
//       .Doc("The x coordinate.")                      // the line of the entry before it
//       .Method<&Vector3::Magnitude>("Magnitude");     // v:Magnitude()
//   ClassBinder<NoInstances>(L, "Util")
//       .Static<&RandomInt, &RandomFloat>("Random")    // overloads: Util.Random(1, 6)
//       .StaticField<&DataPath>("DataPath");           // Util.DataPath (read-only)
//   ClassBinder<GameObject>(L, "GameObject")           // a handle class (HandleTraits)
//       .Property<&GameObject::Name, &GameObject::SetName>("name")
//       .Method("SetActive", [](GameObject& o, bool b) { o.SetActive(b); });
//
// Static operations are called with '.', instance operations with ':'. A derived class
// calls .Base<B>() right after its binder is made, once B is fully bound: it then has
// B's methods and properties, and passes where B is expected; a polymorphic object pushed
// as a B* gets its most derived bound class. Reading an unknown field
// gives nil; writing one is an error. Everything bound is recorded in the API listing,
// where every class and entry needs its line of meaning (a test checks the listing).
// DynamicMembers serves names no binding knows at access time (e.g. from a type registry).

#include <cstddef>
#include <string>
#include <type_traits>
#include <utility>
#include <vector>

#include <lua.hpp>

#include "luahost/binding/ApiListing.h"
#include "luahost/binding/ClassInfo.h"
#include "luahost/binding/Function.h"
#include "luahost/binding/Stack.h"

namespace luahost {

// The class parameter of a table that only has static operations and fields.
struct NoInstances {};

namespace detail {

// A property in a members table (instance) or static-fields table; self is null for
// static fields. `owner` is the tag of the class the accessors take.
struct PropertyEntry {
    const void* owner = nullptr;
    bool valueSelf = false;  // the object is the userdata's own memory (value classes)
    // False for a data member of a trivially copyable type: reading or writing it runs
    // no code that could call into Lua, so it needs no look for a refused call after.
    bool mayCallLua = true;
    int (*get)(lua_State* L, const PropertyEntry* entry, void* self) = nullptr;
    int (*set)(lua_State* L, const PropertyEntry* entry, void* self) = nullptr;  // value at 3
};

template <class G, class S>
struct CallableProperty : PropertyEntry {
    CallableProperty(G g, S s) : getter(std::move(g)), setter(std::move(s)) {}
    G getter;
    S setter;
};

template <class T, auto Getter>
int GetWith(lua_State* L, const PropertyEntry*, void* self) {
    if constexpr (std::is_member_object_pointer_v<decltype(Getter)>) {
        return PushResult(L, static_cast<T*>(self)->*Getter);
    } else if constexpr (std::is_same_v<T, NoInstances>) {
        return PushResult(L, std::invoke(Getter));
    } else {
        return PushResult(L, std::invoke(Getter, *static_cast<T*>(self)));
    }
}

template <class F>
struct LastParam;
template <class... P>
struct LastParam<TypeList<P...>> {
    using Type = std::tuple_element_t<sizeof...(P) - 1, std::tuple<P...>>;
};

template <class T, auto Setter>
int SetWith(lua_State* L, const PropertyEntry*, void* self) {
    if constexpr (std::is_member_object_pointer_v<decltype(Setter)>) {
        using V = std::remove_cvref_t<decltype(std::declval<T&>().*Setter)>;
        static_cast<T*>(self)->*Setter = Arg<V>::Get(L, 3);
    } else {
        using V = typename LastParam<typename FnTraits<decltype(Setter)>::Params>::Type;
        if constexpr (std::is_same_v<T, NoInstances>) {
            std::invoke(Setter, Arg<V>::Get(L, 3));
        } else {
            std::invoke(Setter, *static_cast<T*>(self), Arg<V>::Get(L, 3));
        }
    }
    return 0;
}

template <class T, class G, class S>
int CallableGet(lua_State* L, const PropertyEntry* entry, void* self) {
    auto& getter = static_cast<const CallableProperty<G, S>*>(entry)->getter;
    if constexpr (std::is_same_v<T, NoInstances>) {
        return PushResult(L, getter());
    } else {
        return PushResult(L, getter(*static_cast<T*>(self)));
    }
}

template <class T, class G, class S>
int CallableSet(lua_State* L, const PropertyEntry* entry, void* self) {
    auto& setter = static_cast<const CallableProperty<G, S>*>(entry)->setter;
    using V = typename LastParam<typename FnTraits<S>::Params>::Type;
    if constexpr (std::is_same_v<T, NoInstances>) {
        setter(Arg<V>::Get(L, 3));
    } else {
        setter(*static_cast<T*>(self), Arg<V>::Get(L, 3));
    }
    return 0;
}

template <class T>
bool ValueEquals(const T& a, const T& b) {
    return a == b;
}

// The metamethods of instances, in ClassBinder.cpp, given the userdata at 1 and its class.
int NewIndexWith(lua_State* L, void* self, const ClassInfo* info);
int DynamicIndexWith(lua_State* L, void* self, const ClassInfo* info);

// The class of the userdata at 1 in a metamethod of the class: read from the userdata
// (at kInfoAt), where the first access leaves it, so that no access after looks up the
// closure's upvalue 2.
template <size_t kInfoAt>
const ClassInfo* SelfClass(lua_State* L, void* self) {
    if (!self) {
        throw ScriptError("a class metamethod called without its object");
    }
    auto*& info = *reinterpret_cast<const ClassInfo**>(static_cast<char*>(self) + kInfoAt);
    if (!info) {
        info = static_cast<const ClassInfo*>(lua_touserdata(L, lua_upvalueindex(2)));
    }
    return info;
}

// __index of instances once a class has properties: upvalues members, info, methods. A
// method, the common case, takes one look in the members table, and so does a name
// nothing has (nil). Its only code that might call into Lua is a property's getter, which
// is followed by the look for a refused call.
template <size_t kInfoAt>
int IndexAt(lua_State* L) {
    // The key, at the top, is not needed after: it becomes its member (or nil).
    lua_rawget(L, lua_upvalueindex(1));
    // The only full userdata among the members are property entries.
    if (auto* entry = static_cast<const PropertyEntry*>(lua_touserdata(L, -1))) {
        void* self = lua_touserdata(L, 1);
        if (!entry->valueSelf) {
            self = SelfOf(self, SelfClass<kInfoAt>(L, self), entry->owner);
        }
        const int results = entry->get(L, entry, self);
        if (entry->mayCallLua) {
            ThrowIfCallRefused(L);
        }
        return results;
    }
    return 1;
}
template <size_t kInfoAt>
int DynamicIndexAt(lua_State* L) {
    void* self = lua_touserdata(L, 1);
    return DynamicIndexWith(L, self, SelfClass<kInfoAt>(L, self));
}
template <size_t kInfoAt>
int NewIndexAt(lua_State* L) {
    void* self = lua_touserdata(L, 1);
    return NewIndexWith(L, self, SelfClass<kInfoAt>(L, self));
}

struct IndexFunctions {
    lua_CFunction index;
    lua_CFunction dynamicIndex;
    lua_CFunction newIndex;
};
// kInfoAt: where the userdata of the class holds its ClassInfo.
template <size_t kInfoAt>
constexpr IndexFunctions IndexFunctionsAt() {
    return {&Guarded<&IndexAt<kInfoAt>, false>, &Guarded<&DynamicIndexAt<kInfoAt>, false>,
            &Guarded<&NewIndexAt<kInfoAt>, false>};
}
template <class T>
constexpr IndexFunctions IndexFunctionsOf() {
    if constexpr (HandleType<T>) {
        return IndexFunctionsAt<offsetof(HandleBox, info)>();
    } else if constexpr (std::is_same_v<T, NoInstances>) {
        return {};
    } else {
        return IndexFunctionsAt<kValueInfoAt<T>>();
    }
}

// Non-template parts of the builder, shared by every class.
class ClassBinderBase {
protected:
    ClassBinderBase(lua_State* L, std::string name, const void* tag, bool instances,
                    const IndexFunctions& functions);

    void SetStatic(const char* name, const std::string& signature);  // function at top
    void SetMethod(const char* name, const std::string& signature);  // function at top
    // Stores the entry userdata at the top as an instance or static property.
    void SetProperty(const char* name, bool isStatic, const std::string& signature);
    void SetMeta(const char* name);  // function at top
    void InheritFrom(const void* baseTag, void* (*upcast)(void*), void* (*downcast)(void*));
    // Instances' __index becomes the function that also serves properties.
    void UseIndexFunction();
    ClassInfo* Info();
    // Allocates a property entry as a userdata (pushed), with __gc when needed.
    template <class E, class... A>
    E* NewEntry(A&&... args) {
        E* entry = new (lua_newuserdata(L_, sizeof(E))) E(std::forward<A>(args)...);
        if constexpr (!std::is_trivially_destructible_v<E>) {
            lua_createtable(L_, 0, 1);
            lua_pushcfunction(L_, &DestroyValue<E>);
            lua_setfield(L_, -2, "__gc");
            lua_setmetatable(L_, -2);
        }
        return entry;
    }
    // Records one listing entry per line of `signatures`; they become the last entries.
    void Record(ApiListing::Kind kind, const std::string& signatures);
    // The state keeps an API listing: only then are the signature texts made.
    bool listed() const { return listed_; }
    // Gives the last entries (the class while there are none) their line of meaning.
    void DocLast(const char* text);

    lua_State* L_;
    std::string name_;
    const void* tag_;
    bool listed_ = false;
    std::vector<std::pair<ApiListing::Kind, std::string>> last_;
};

}  // namespace detail

template <class T>
class ClassBinder : private detail::ClassBinderBase {
    static constexpr bool kInstances = !std::is_same_v<T, NoInstances>;

public:
    ClassBinder(lua_State* L, std::string name)
        : ClassBinderBase(L, std::move(name), detail::TagOf<T>(), kInstances,
                          detail::IndexFunctionsOf<T>()) {
        if constexpr (kInstances) {
            ClassInfo()->handle = HandleType<T>;
            if constexpr (HandleType<T>) {
                ClassInfo()->resolve = &detail::ResolveHandle<T>;
                ClassInfo()->describe = &detail::DescribeHandle<T>;
            } else {
                if constexpr (!std::is_trivially_destructible_v<T>) {
                    lua_pushcfunction(L_, &detail::DestroyValue<T>);
                    SetMeta("__gc");
                }
                if constexpr (requires(const T& a) { a == a; }) {
                    lua_pushcfunction(L_, (detail::FunctionThunk<&detail::ValueEquals<T>>()));
                    SetMeta("__eq");
                }
            }
        }
    }

    // One line of meaning, shown in the API listing, for what was bound just before: the
    // entry (all overloads of it), or the class itself right after the binder is made.
    ClassBinder& Doc(const char* text) {
        DocLast(text);
        return *this;
    }

    template <class B>
    ClassBinder& Base() {
        static_assert(std::is_base_of_v<B, T>, "Base<B>() needs B to be a base of T");
        void* (*downcast)(void*) = nullptr;
        if constexpr (std::is_polymorphic_v<B>) {
            downcast = [](void* p) -> void* { return dynamic_cast<T*>(static_cast<B*>(p)); };
        }
        InheritFrom(
            detail::TagOf<B>(),
            [](void* p) -> void* { return static_cast<B*>(static_cast<T*>(p)); }, downcast);
        return *this;
    }

    // Class.Op(...): one function, or several as overloads.
    template <auto... Fns>
    ClassBinder& Static(const char* name) {
        lua_pushcfunction(L_, (detail::FunctionThunk<Fns...>()));
        SetStatic(name, (SignatureOf<decltype(Fns)>(name, false) + ...));
        return *this;
    }
    template <class F>
    ClassBinder& Static(const char* name, F&& f) {
        detail::PushCallable(L_, std::forward<F>(f));
        SetStatic(name, SignatureOf<std::decay_t<F>>(name, false));
        return *this;
    }

    // obj:Op(...): member functions, or free functions / lambdas taking the object first.
    template <auto... Fns>
    ClassBinder& Method(const char* name) {
        lua_pushcfunction(L_, (detail::FunctionThunk<Fns...>()));
        SetMethod(name, (SignatureOf<decltype(Fns)>(name, true) + ...));
        return *this;
    }
    template <class F>
    ClassBinder& Method(const char* name, F&& f) {
        detail::PushCallable(L_, std::forward<F>(f));
        SetMethod(name, SignatureOf<std::decay_t<F>>(name, true));
        return *this;
    }

    // Class.New(...) building a T from the arguments.
    template <class... A>
    ClassBinder& Constructor(const char* name = "New") {
        return Static<&Construct<A...>>(name);
    }

    // obj.name read and written straight from the data member.
    template <auto Member>
    ClassBinder& Field(const char* name) {
        using V = std::remove_reference_t<decltype(std::declval<T&>().*Member)>;
        if constexpr (std::is_const_v<V>) {
            return Property<Member>(name);
        } else {
            return Property<Member, Member>(name);
        }
    }

    // obj.name through a getter and an optional setter (member functions, or free
    // functions taking the object first).
    template <auto Getter, auto Setter = nullptr>
    ClassBinder& Property(const char* name) {
        auto* entry = NewEntry<detail::PropertyEntry>();
        entry->owner = detail::TagOf<T>();
        entry->valueSelf = !HandleType<T>;
        entry->mayCallLua = !PlainMember<Getter, Setter>();
        entry->get = &detail::GetWith<T, Getter>;
        if constexpr (!std::is_null_pointer_v<decltype(Setter)>) {
            entry->set = &detail::SetWith<T, Setter>;
        }
        SetProperty(name, !kInstances, PropertyText<Getter>(name, entry->set != nullptr));
        return *this;
    }
    template <class G, class S>
    ClassBinder& Property(const char* name, G getter, S setter) {
        using E = detail::CallableProperty<G, S>;
        auto* entry = NewEntry<E>(std::move(getter), std::move(setter));
        entry->owner = detail::TagOf<T>();
        entry->valueSelf = !HandleType<T>;
        entry->get = &detail::CallableGet<T, G, S>;
        entry->set = &detail::CallableSet<T, G, S>;
        SetProperty(name, !kInstances, CallablePropertyText<G>(name, true));
        return *this;
    }
    template <class G>
    ClassBinder& Property(const char* name, G getter) {
        using E = detail::CallableProperty<G, int>;
        auto* entry = NewEntry<E>(std::move(getter), 0);
        entry->owner = detail::TagOf<T>();
        entry->valueSelf = !HandleType<T>;
        entry->get = &detail::CallableGet<T, G, int>;
        SetProperty(name, !kInstances, CallablePropertyText<G>(name, false));
        return *this;
    }

    // Class.name: a field of the class table through a getter and optional setter.
    template <auto Getter, auto Setter = nullptr>
    ClassBinder& StaticField(const char* name) {
        auto* entry = NewEntry<detail::PropertyEntry>();
        entry->get = &detail::GetWith<NoInstances, Getter>;
        if constexpr (!std::is_null_pointer_v<decltype(Setter)>) {
            entry->set = &detail::SetWith<NoInstances, Setter>;
        }
        SetProperty(name, true, StaticFieldText<Getter>(name, entry->set != nullptr));
        return *this;
    }
    template <class G, class S>
    ClassBinder& StaticField(const char* name, G getter, S setter) {
        auto* entry =
            NewEntry<detail::CallableProperty<G, S>>(std::move(getter), std::move(setter));
        entry->get = &detail::CallableGet<NoInstances, G, S>;
        entry->set = &detail::CallableSet<NoInstances, G, S>;
        SetProperty(name, true, CallablePropertyText<G>(name, true));
        return *this;
    }
    template <class G>
    ClassBinder& StaticField(const char* name, G getter) {
        auto* entry = NewEntry<detail::CallableProperty<G, int>>(std::move(getter), 0);
        entry->get = &detail::CallableGet<NoInstances, G, int>;
        SetProperty(name, true, CallablePropertyText<G>(name, false));
        return *this;
    }

    // Members looked up by name when no bound member has the name, for this class and
    // the classes derived from it. Get(L, self, key, context) pushes the value of the key
    // at index 2 and returns 1, or returns 0 when it has no such member (read as nil);
    // Set(L, self, key, context) assigns the value at index 3 and returns false when it
    // has no such member. `key` tells keys apart, and only while the key is alive: the
    // same address for the same string, null for a key no string member could have; its
    // text is lua_tostring(L, 2) once lua_type(L, 2) says it is a string. Both may throw
    // ScriptError, and call detail::ThrowIfCallRefused after any code of theirs that may
    // call into Lua. Handle classes only.
    template <int (*Get)(lua_State*, T&, const void*, const void*),
              bool (*Set)(lua_State*, T&, const void*, const void*)>
    ClassBinder& DynamicMembers(const void* context) {
        static_assert(HandleType<T>, "dynamic members are for handle classes");
        detail::ClassInfo* info = ClassInfo();
        info->dynamicGet = [](lua_State* L, void* self, const void* key, const void* ctx) {
            return Get(L, *static_cast<T*>(self), key, ctx);
        };
        info->dynamicSet = [](lua_State* L, void* self, const void* key, const void* ctx) {
            return Set(L, *static_cast<T*>(self), key, ctx);
        };
        info->dynamicContext = context;
        UseIndexFunction();
        return *this;
    }

    // A metamethod of instances ("__add", "__tostring", ...).
    template <auto Fn>
    ClassBinder& Meta(const char* name) {
        lua_pushcfunction(L_, (detail::FunctionThunk<Fn>()));
        SetMeta(name);
        return *this;
    }

private:
    detail::ClassInfo* ClassInfo() { return Info(); }

    template <auto Getter, auto Setter>
    static constexpr bool PlainMember() {
        if constexpr (std::is_member_object_pointer_v<decltype(Getter)> &&
                      (std::is_null_pointer_v<decltype(Setter)> ||
                       std::is_member_object_pointer_v<decltype(Setter)>)) {
            using V = std::remove_cvref_t<decltype(std::declval<T&>().*Getter)>;
            return std::is_trivially_copyable_v<V>;
        } else {
            return false;
        }
    }

    template <class... A>
    static T Construct(A... args) {
        if constexpr (std::is_constructible_v<T, A...>) {
            return T(std::move(args)...);
        } else {
            return T{std::move(args)...};
        }
    }

    template <class F>
    std::string SignatureOf(const char* name, bool method) {
        if (!listed()) {
            return {};
        }
        std::string prefix = name_ + (method ? ":" : ".");
        return prefix + detail::SignatureText<F>(L_, name, method) + "\n";
    }
    template <auto Getter>
    std::string PropertyText(const char* name, bool writable) {
        if (!listed()) {
            return {};
        }
        std::string type;
        if constexpr (std::is_member_object_pointer_v<decltype(Getter)>) {
            type = ResultName<decltype(std::declval<T&>().*Getter)>(L_);
        } else {
            type = ResultName<typename detail::FnTraits<decltype(Getter)>::Ret>(L_);
        }
        return name_ + "." + name + ": " + type + (writable ? "" : " (read-only)");
    }
    template <auto Getter>
    std::string StaticFieldText(const char* name, bool writable) {
        if (!listed()) {
            return {};
        }
        std::string type = ResultName<typename detail::FnTraits<decltype(Getter)>::Ret>(L_);
        return name_ + "." + name + ": " + type + (writable ? "" : " (read-only)");
    }
    template <class G>
    std::string CallablePropertyText(const char* name, bool writable) {
        if (!listed()) {
            return {};
        }
        std::string type = ResultName<typename detail::FnTraits<G>::Ret>(L_);
        return name_ + "." + name + ": " + type + (writable ? "" : " (read-only)");
    }
};

// A global function: BindFunction<&f>(L, "f", doc) or BindFunction(L, "f", lambda, doc),
// `doc` being its line of meaning in the API listing.
template <auto... Fns>
void BindFunction(lua_State* L, const char* name, const char* doc = "") {
    lua_pushcfunction(L, (detail::FunctionThunk<Fns...>()));
    lua_setglobal(L, name);
    if (ApiListing* api = ApiOf(L)) {
        (api->Add(kGlobalsClass, ApiListing::Kind::Static,
                  detail::SignatureText<decltype(Fns)>(L, name, false), doc),
         ...);
    }
}
template <class F>
void BindFunction(lua_State* L, const char* name, F&& f, const char* doc = "") {
    detail::PushCallable(L, std::forward<F>(f));
    lua_setglobal(L, name);
    if (ApiListing* api = ApiOf(L)) {
        api->Add(kGlobalsClass, ApiListing::Kind::Static,
                 detail::SignatureText<std::decay_t<F>>(L, name, false), doc);
    }
}

}  // namespace luahost
