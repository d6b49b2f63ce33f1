#pragma once
// The engine's type table: for each reflected component type its script name, a factory
// and its fields by name and type. Scene and template loading, Instantiate and script
// field access all read it; a type is described once, next to the type:
//
//   void RegisterMover() {
//       Reflect<Mover>("Mover").Field("speed", &Mover::speed).Field("target", &Mover::target);
//   }
//
// Registration runs once at start-up, before any loading; running the same
// registration again starts that type's entry afresh. Field types: bool, int, float,
// double, std::string, Vector2, Vector3, Color, registered enums (by name), Ref<GameObject>,
// Ref<SomeComponent>, registered plain structs, and std::vector of any of these.

#include <cmath>
#include <initializer_list>
#include <limits>
#include <memory>
#include <string>
#include <string_view>
#include <type_traits>
#include <typeindex>
#include <unordered_map>
#include <utility>
#include <vector>

#include "engine/core/Component.h"
#include "engine/core/Outcome.h"
#include "engine/core/Ref.h"
#include "engine/reflect/FieldValue.h"

namespace engine {

class GameObject;
class Transform;

struct EnumInfo {
    std::string name;
    std::vector<std::pair<std::string, int64_t>> values;

    const std::string* NameOf(int64_t value) const;
    const int64_t* ValueOf(std::string_view valueName) const;
};

// Reads and writes one field on an object of the field's owner type.
class FieldAccess {
public:
    virtual ~FieldAccess() = default;
    virtual FieldValue Get(const void* owner, const FieldType& type) const = 0;
    // Leaves the field unchanged and says why when the value does not fit.
    virtual bool Set(void* owner, const FieldType& type, const FieldValue& value,
                     std::string& error) const = 0;
    // Copies the field from one object of the type to another without a value in between
    // (no string built only to be copied again); false where it cannot, and nothing done.
    virtual bool Copy(const void* /*from*/, void* /*to*/) const { return false; }
    // The address of the field in `owner` when it is an int, float or double data member
    // (which script access then reads and writes in place), else null.
    virtual void* NumberMember(void* owner) const {
        (void)owner;
        return nullptr;
    }
};

class FieldInfo {
public:
    FieldInfo(std::string name, FieldType type, std::unique_ptr<FieldAccess> access)
        : name_(std::move(name)), type_(std::move(type)), access_(std::move(access)) {}

    const std::string& name() const { return name_; }
    const FieldType& type() const { return type_; }
    // Its line of meaning for the script listing (TypeBuilder::Doc).
    const std::string& doc() const { return doc_; }
    // `owner` points to an object of the registered type (TypeInfo::Cast gives one).
    FieldValue Get(const void* owner) const { return access_->Get(owner, type_); }
    bool Set(void* owner, const FieldValue& value, std::string& error) const {
        return access_->Set(owner, type_, value, error);
    }
    // The same as setting `to`'s field to what Get reads from `from`, for a field that
    // holds no references; false where it is not done so and the caller must get and set.
    bool CopyDirect(const void* from, void* to) const {
        return !type_.hasRefs && access_->Copy(from, to);
    }
    // See FieldAccess::NumberMember.
    void* NumberMember(void* owner) const { return access_->NumberMember(owner); }

private:
    template <class T>
    friend class TypeBuilder;

    std::string name_;
    FieldType type_;
    std::unique_ptr<FieldAccess> access_;
    std::string doc_;
};

// A reflected component type or plain struct.
class TypeInfo {
public:
    const std::string& name() const { return name_; }
    // Its line of meaning for the script listing (TypeBuilder::About).
    const std::string& doc() const { return doc_; }
    bool IsComponent() const { return create_ != nullptr; }
    std::unique_ptr<Component> Create() const { return create_ ? create_() : nullptr; }
    // The component as an object of this type, or null when it is of another type.
    void* Cast(Component& c) const { return cast_ ? cast_(c) : nullptr; }
    const void* Cast(const Component& c) const { return Cast(const_cast<Component&>(c)); }

    const std::vector<FieldInfo>& fields() const { return fields_; }
    const FieldInfo* FindField(std::string_view fieldName) const;

private:
    friend class TypeRegistry;
    template <class T>
    friend class TypeBuilder;

    std::string name_;
    std::string doc_;
    std::unique_ptr<Component> (*create_)() = nullptr;
    void* (*cast_)(Component&) = nullptr;
    std::vector<FieldInfo> fields_;
};

class TypeRegistry {
public:
    // The process-wide table the engine loads and copies with.
    static TypeRegistry& Instance();

    const TypeInfo* Find(std::string_view name) const;
    // By the component's script name (its TypeName()).
    const TypeInfo* Of(const Component& component) const { return Find(component.TypeName()); }
    const TypeInfo* Find(std::type_index type) const;
    const EnumInfo* FindEnum(std::type_index type) const;
    // Every registered type and struct, in the order of registration.
    template <class F>
    void ForEach(F&& f) const {
        for (const auto& type : types_) {
            f(static_cast<const TypeInfo&>(*type));
        }
    }

    // Registration; use Reflect, ReflectStruct and ReflectEnum below.
    TypeInfo& Define(std::string name, std::type_index type);
    EnumInfo& DefineEnum(std::string name, std::type_index type);

    // Moves on with every registration, so whoever keeps pointers to types and fields
    // can tell when they may have moved.
    uint64_t Generation() const { return generation_; }

private:
    template <class T>
    friend class TypeBuilder;

    uint64_t generation_ = 0;
    struct NameHash {
        using is_transparent = void;
        size_t operator()(std::string_view s) const { return std::hash<std::string_view>{}(s); }
    };
    std::vector<std::unique_ptr<TypeInfo>> types_;
    std::vector<std::unique_ptr<EnumInfo>> enums_;
    std::unordered_map<std::string, TypeInfo*, NameHash, std::equal_to<>> by_name_;
    std::unordered_map<std::type_index, TypeInfo*> by_type_;
    std::unordered_map<std::type_index, EnumInfo*> enums_by_type_;
};

// Field access by name on any reflected component: what the script binding uses.
Outcome<FieldValue> GetField(const Component& component, std::string_view field);
// An empty string on success, else why the value was refused (the field is unchanged).
std::string SetField(Component& component, std::string_view field, const FieldValue& value);

namespace reflect_detail {

template <class M>
struct RefTarget {
    using type = void;
};
template <class T>
struct RefTarget<Ref<T>> {
    using type = T;
};
template <class M>
struct VectorElement {
    using type = void;
};
template <class E, class A>
struct VectorElement<std::vector<E, A>> {
    using type = E;
};

// A number of any kind; false for anything else.
bool NumberOf(const FieldValue& value, double& out);
// "expected <what>, got <kind of value>".
std::string Mismatch(const FieldType& type, const FieldValue& value);
// An int field takes whole numbers within its range only.
bool IntFromNumber(double number, const FieldType& t, int& out, std::string& error);
[[noreturn]] void Unregistered(const char* what, const std::string& field);

template <class M>
FieldType MakeType(const TypeRegistry& registry, const std::string& field) {
    FieldType t;
    using Target = typename RefTarget<M>::type;
    using Element = typename VectorElement<M>::type;
    if constexpr (std::is_same_v<M, bool>) {
        t.kind = FieldKind::Bool;
    } else if constexpr (std::is_same_v<M, int>) {
        t.kind = FieldKind::Int;
    } else if constexpr (std::is_same_v<M, float>) {
        t.kind = FieldKind::Float;
    } else if constexpr (std::is_same_v<M, double>) {
        t.kind = FieldKind::Double;
    } else if constexpr (std::is_same_v<M, std::string>) {
        t.kind = FieldKind::String;
    } else if constexpr (std::is_same_v<M, Vector2>) {
        t.kind = FieldKind::Vector2;
    } else if constexpr (std::is_same_v<M, Vector3>) {
        t.kind = FieldKind::Vector3;
    } else if constexpr (std::is_same_v<M, Color>) {
        t.kind = FieldKind::Color;
    } else if constexpr (std::is_enum_v<M>) {
        t.kind = FieldKind::Enum;
        t.enumInfo = registry.FindEnum(typeid(M));
        if (!t.enumInfo) {
            Unregistered("enum", field);
        }
    } else if constexpr (std::is_same_v<Target, GameObject>) {
        t.kind = FieldKind::ObjectRef;
        t.hasRefs = true;
    } else if constexpr (!std::is_void_v<Target>) {
        static_assert(std::is_base_of_v<Component, Target>, "Ref to a component or GameObject");
        t.kind = FieldKind::ComponentRef;
        t.hasRefs = true;
        t.accepts = [](const Object* o) { return dynamic_cast<const Target*>(o) != nullptr; };
        if constexpr (std::is_same_v<Target, Transform>) {
            t.targetName = "Transform";
        } else if (const TypeInfo* target = registry.Find(typeid(Target))) {
            t.targetName = target->name();
        } else {
            t.targetName = "Component";
        }
    } else if constexpr (!std::is_void_v<Element>) {
        t.kind = FieldKind::List;
        auto element = std::make_shared<FieldType>(MakeType<Element>(registry, field));
        t.hasRefs = element->hasRefs;
        t.element = std::move(element);
    } else {
        static_assert(std::is_class_v<M>, "not a type a field can have");
        t.kind = FieldKind::Struct;
        t.structInfo = registry.Find(typeid(M));
        if (!t.structInfo) {
            Unregistered("struct", field);
        }
        for (const FieldInfo& f : t.structInfo->fields()) {
            t.hasRefs = t.hasRefs || f.type().hasRefs;
        }
    }
    return t;
}

template <class M>
FieldValue ToValue(const M& m, const FieldType& t) {
    using Target = typename RefTarget<M>::type;
    using Element = typename VectorElement<M>::type;
    if constexpr (std::is_enum_v<M>) {
        const std::string* name = t.enumInfo->NameOf(static_cast<int64_t>(m));
        return name ? *name : std::to_string(static_cast<int64_t>(m));
    } else if constexpr (!std::is_void_v<Target>) {
        return ObjectRef{m.Id()};
    } else if constexpr (!std::is_void_v<Element>) {
        FieldList list;
        list.reserve(m.size());
        for (const auto& e : m) {
            list.push_back(ToValue<Element>(e, *t.element));
        }
        return list;
    } else if constexpr (std::is_class_v<M> && !std::is_same_v<M, std::string> &&
                         !std::is_same_v<M, Vector2> && !std::is_same_v<M, Vector3> &&
                         !std::is_same_v<M, Color>) {
        FieldStruct fields;
        for (const FieldInfo& f : t.structInfo->fields()) {
            fields.push_back({f.name(), f.Get(&m)});
        }
        return fields;
    } else {
        return FieldValue(std::in_place_type<M>, m);
    }
}

template <class M>
bool FromValue(const FieldValue& v, const FieldType& t, M& out, std::string& error) {
    using Target = typename RefTarget<M>::type;
    using Element = typename VectorElement<M>::type;
    double number = 0;
    if constexpr (std::is_same_v<M, int>) {
        if (!NumberOf(v, number)) {
            error = Mismatch(t, v);
            return false;
        }
        return IntFromNumber(number, t, out, error);
    } else if constexpr (std::is_same_v<M, float> || std::is_same_v<M, double>) {
        if (!NumberOf(v, number)) {
            error = Mismatch(t, v);
            return false;
        }
        out = static_cast<M>(number);
    } else if constexpr (std::is_enum_v<M>) {
        const int64_t* value = nullptr;
        if (const auto* name = std::get_if<std::string>(&v)) {
            value = t.enumInfo->ValueOf(*name);
        }
        if (!value) {
            error = Mismatch(t, v);
            return false;
        }
        out = static_cast<M>(*value);
    } else if constexpr (!std::is_void_v<Target>) {
        const auto* ref = std::get_if<ObjectRef>(&v);
        if (!ref) {
            error = Mismatch(t, v);
            return false;
        }
        // A destroyed target reads as null, as the reference itself would.
        Object* target = ObjectTable::Resolve(ref->id);
        auto* typed = dynamic_cast<Target*>(target);
        if (target && !typed) {
            error = "expected " + t.Describe() + ", got " + ObjectTable::Describe(ref->id);
            return false;
        }
        out = Ref<Target>(typed);
    } else if constexpr (!std::is_void_v<Element>) {
        const auto* list = std::get_if<FieldList>(&v);
        if (!list) {
            error = Mismatch(t, v);
            return false;
        }
        M result;
        result.reserve(list->size());
        for (size_t i = 0; i < list->size(); ++i) {
            Element e{};
            if (!FromValue<Element>((*list)[i], *t.element, e, error)) {
                error = "element " + std::to_string(i + 1) + ": " + error;
                return false;
            }
            result.push_back(std::move(e));
        }
        out = std::move(result);
    } else if constexpr (std::is_class_v<M> && !std::is_same_v<M, std::string> &&
                         !std::is_same_v<M, Vector2> && !std::is_same_v<M, Vector3> &&
                         !std::is_same_v<M, Color>) {
        const auto* fields = std::get_if<FieldStruct>(&v);
        if (!fields) {
            error = Mismatch(t, v);
            return false;
        }
        M result = out;  // fields the value leaves out keep theirs
        for (const FieldEntry& entry : *fields) {
            const FieldInfo* f = t.structInfo->FindField(entry.name);
            if (!f) {
                error = "unknown field '" + entry.name + "' on " + t.structInfo->name();
                return false;
            }
            if (!f->Set(&result, entry.value, error)) {
                error = "field '" + entry.name + "': " + error;
                return false;
            }
        }
        out = std::move(result);
    } else {
        const auto* exact = std::get_if<M>(&v);
        if (!exact) {
            error = Mismatch(t, v);
            return false;
        }
        out = *exact;
    }
    return true;
}

template <class T, class M>
class MemberAccess final : public FieldAccess {
    static constexpr bool kNumber =
        std::is_same_v<M, int> || std::is_same_v<M, float> || std::is_same_v<M, double>;

public:
    explicit MemberAccess(M T::*member) : member_(member) {}
    void* NumberMember(void* owner) const override {
        if constexpr (kNumber) {
            return &(static_cast<T*>(owner)->*member_);
        } else {
            (void)owner;
            return nullptr;
        }
    }
    FieldValue Get(const void* owner, const FieldType& type) const override {
        return ToValue<M>(static_cast<const T*>(owner)->*member_, type);
    }
    bool Set(void* owner, const FieldType& type, const FieldValue& value,
             std::string& error) const override {
        return FromValue<M>(value, type, static_cast<T*>(owner)->*member_, error);
    }
    // A value of a field is one Set accepts as it is: plain data and text copy straight.
    bool Copy(const void* from, void* to) const override {
        if constexpr (std::is_same_v<M, std::string> || std::is_trivially_copyable_v<M>) {
            static_cast<T*>(to)->*member_ = static_cast<const T*>(from)->*member_;
            return true;
        } else {
            return false;
        }
    }

private:
    M T::*member_;
};

template <class T, class M, class Getter, class Setter>
class PropertyAccess final : public FieldAccess {
public:
    PropertyAccess(Getter get, Setter set) : get_(get), set_(set) {}
    FieldValue Get(const void* owner, const FieldType& type) const override {
        return ToValue<M>((static_cast<const T*>(owner)->*get_)(), type);
    }
    bool Set(void* owner, const FieldType& type, const FieldValue& value,
             std::string& error) const override {
        T* object = static_cast<T*>(owner);
        M m = (object->*get_)();
        if (!FromValue<M>(value, type, m, error)) {
            return false;
        }
        (object->*set_)(std::move(m));
        return true;
    }

private:
    Getter get_;
    Setter set_;
};

}  // namespace reflect_detail

// Adds the fields of one registered type.
template <class T>
class TypeBuilder {
public:
    TypeBuilder(TypeRegistry& registry, TypeInfo& info) : registry_(registry), info_(info) {
        if constexpr (std::is_base_of_v<Component, T>) {
            info.create_ = []() -> std::unique_ptr<Component> {
                auto made = std::make_unique<T>();
                made->template BindFramePasses<T>();
                return made;
            };
            info.cast_ = [](Component& c) -> void* { return dynamic_cast<T*>(&c); };
        }
    }

    template <class M>
    TypeBuilder& Field(std::string name, M T::*member) {
        ++registry_.generation_;
        FieldType type = reflect_detail::MakeType<M>(registry_, name);
        info_.fields_.emplace_back(std::move(name), std::move(type),
                                   std::make_unique<reflect_detail::MemberAccess<T, M>>(member));
        return *this;
    }

    // A field read and written through a getter and a setter.
    template <class R, class P>
    TypeBuilder& Property(std::string name, R (T::*get)() const, void (T::*set)(P)) {
        ++registry_.generation_;
        using M = std::remove_cvref_t<R>;
        FieldType type = reflect_detail::MakeType<M>(registry_, name);
        using Access = reflect_detail::PropertyAccess<T, M, decltype(get), decltype(set)>;
        info_.fields_.emplace_back(std::move(name), std::move(type),
                                   std::make_unique<Access>(get, set));
        return *this;
    }

    // The line of meaning of the field added last, for the script listing.
    TypeBuilder& Doc(std::string text) {
        if (!info_.fields_.empty()) {
            info_.fields_.back().doc_ = std::move(text);
        }
        return *this;
    }
    // The line of meaning of the type itself.
    TypeBuilder& About(std::string text) {
        info_.doc_ = std::move(text);
        return *this;
    }

private:
    TypeRegistry& registry_;
    TypeInfo& info_;
};

// Registers a component type under its script name (what its TypeName() returns).
template <class T>
TypeBuilder<T> Reflect(std::string name, TypeRegistry& registry = TypeRegistry::Instance()) {
    static_assert(std::is_base_of_v<Component, T> && std::is_default_constructible_v<T>,
                  "a reflected component is default-constructible");
    return TypeBuilder<T>(registry, registry.Define(std::move(name), typeid(T)));
}

// Registers a plain struct that fields of components may have; before those components.
template <class T>
TypeBuilder<T> ReflectStruct(std::string name, TypeRegistry& registry = TypeRegistry::Instance()) {
    static_assert(!std::is_base_of_v<Component, T> && std::is_copy_constructible_v<T> &&
                  std::is_default_constructible_v<T>);
    return TypeBuilder<T>(registry, registry.Define(std::move(name), typeid(T)));
}

// Registers an enum's names; before the types whose fields have it.
template <class E>
void ReflectEnum(std::string name, std::initializer_list<std::pair<const char*, E>> values,
                 TypeRegistry& registry = TypeRegistry::Instance()) {
    static_assert(std::is_enum_v<E>);
    EnumInfo& info = registry.DefineEnum(std::move(name), typeid(E));
    for (const auto& [valueName, value] : values) {
        info.values.emplace_back(valueName, static_cast<int64_t>(value));
    }
}

}  // namespace engine
