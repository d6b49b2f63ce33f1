/*
 * Keeps the table of reflected types and enums, and reads or writes component fields through it by
 * name. Registration fills the table through Define and DefineEnum, and lookups then hand out
 * plain pointers into it. GetField and SetField find the type from the component's script name,
 * cast the component to that type and let the field's accessor convert the value. Failures come
 * back as text, built by the helpers at the end that the header's conversion templates also call.
 * Enums and structs must be registered before the fields that use them.
 */
#include "engine/reflect/TypeRegistry.h"

#include <stdexcept>

namespace engine {

// The first match wins, so when two names share a value, the one registered first is the one
// written out.
const std::string* EnumInfo::NameOf(int64_t value) const {
    for (const auto& [n, v] : values) {
        if (v == value) {
            return &n;
        }
    }
    return nullptr;
}

// Returns a pointer because every integer, zero included, can be a real enum value; null alone
// means the name is unknown. Matching is exact, case included.
const int64_t* EnumInfo::ValueOf(std::string_view valueName) const {
    for (const auto& [n, v] : values) {
        if (n == valueName) {
            return &v;
        }
    }
    return nullptr;
}

// The pointer leads into a vector, so adding a field to this type or defining it again can leave
// it dangling. Holders compare Generation() to notice.
const FieldInfo* TypeInfo::FindField(std::string_view fieldName) const {
    for (const FieldInfo& f : fields_) {
        if (f.name() == fieldName) {
            return &f;
        }
    }
    return nullptr;
}

TypeRegistry& TypeRegistry::Instance() {
    static TypeRegistry registry;
    return registry;
}

// The map's transparent hash and comparison let a string_view be looked up without building a
// std::string.
const TypeInfo* TypeRegistry::Find(std::string_view name) const {
    auto it = by_name_.find(name);
    return it == by_name_.end() ? nullptr : it->second;
}

const TypeInfo* TypeRegistry::Find(std::type_index type) const {
    auto it = by_type_.find(type);
    return it == by_type_.end() ? nullptr : it->second;
}

const EnumInfo* TypeRegistry::FindEnum(std::type_index type) const {
    auto it = enums_by_type_.find(type);
    return it == enums_by_type_.end() ? nullptr : it->second;
}

TypeInfo& TypeRegistry::Define(std::string name, std::type_index type) {
    ++generation_;
    TypeInfo* info;
    if (auto it = by_name_.find(name); it != by_name_.end()) {
        // Kept in place: field types of other entries point at it.
        info = it->second;
        info->fields_.clear();
        // Both stay null for a plain struct. TypeBuilder sets them again for a component, and
        // IsComponent tells the two apart by create_.
        info->create_ = nullptr;
        info->cast_ = nullptr;
    } else {
        types_.push_back(std::make_unique<TypeInfo>());
        info = types_.back().get();
        // Copied here because the next statement moves the string into the map key.
        info->name_ = name;
        by_name_.emplace(std::move(name), info);
    }
    by_type_[type] = info;
    return *info;
}

EnumInfo& TypeRegistry::DefineEnum(std::string name, std::type_index type) {
    ++generation_;
    // A reference to the map slot: a new type gets a null slot, which the assignment below fills.
    // The key is the type, so registering an enum again reuses its entry, and field types holding
    // its address stay valid.
    EnumInfo*& info = enums_by_type_[type];
    if (!info) {
        enums_.push_back(std::make_unique<EnumInfo>());
        info = enums_.back().get();
    }
    info->name = std::move(name);
    info->values.clear();
    return *info;
}

Outcome<FieldValue> GetField(const Component& component, std::string_view field) {
    const TypeInfo* type = TypeRegistry::Instance().Of(component);
    if (!type) {
        return Outcome<FieldValue>::Fail(std::string("type ") + component.TypeName() +
                                         " has no reflected fields");
    }
    const FieldInfo* f = type->FindField(field);
    // Cast yields the address of the registered type's own object, which the accessors need when
    // they cast the void pointer back. It is null when the component is not of that type.
    const void* owner = type->Cast(component);
    if (!f || !owner) {
        return Outcome<FieldValue>::Fail("unknown field '" + std::string(field) + "' on " +
                                         type->name());
    }
    return Outcome<FieldValue>::Ok(f->Get(owner));
}

std::string SetField(Component& component, std::string_view field, const FieldValue& value) {
    const TypeInfo* type = TypeRegistry::Instance().Of(component);
    if (!type) {
        return std::string("type ") + component.TypeName() + " has no reflected fields";
    }
    const FieldInfo* f = type->FindField(field);
    void* owner = type->Cast(component);
    if (!f || !owner) {
        return "unknown field '" + std::string(field) + "' on " + type->name();
    }
    std::string error;
    // Set supplies only the reason, and the field and type are put in front: "field 'speed' on
    // Mover: expected float, got string 'fast'".
    if (!f->Set(owner, value, error)) {
        return "field '" + f->name() + "' on " + type->name() + ": " + error;
    }
    return {};
}

std::string FieldType::Describe() const {
    switch (kind) {
        case FieldKind::Bool:
            return "bool";
        case FieldKind::Int:
            return "int";
        case FieldKind::Float:
            return "float";
        case FieldKind::Double:
            return "double";
        case FieldKind::String:
            return "string";
        case FieldKind::Vector2:
            return "Vector2";
        case FieldKind::Vector3:
            return "Vector3";
        case FieldKind::Color:
            return "Color";
        case FieldKind::Enum:
            return "enum " + enumInfo->name;
        case FieldKind::ObjectRef:
            return "Ref<GameObject>";
        case FieldKind::ComponentRef:
            return "Ref<" + targetName + ">";
        case FieldKind::List:
            // Recurses through nested lists, so a vector of int vectors reads "list of list of
            // int".
            return "list of " + element->Describe();
        case FieldKind::Struct:
            return structInfo->name();
    }
    return "?";
}

namespace reflect_detail {

// A bool is not taken as a number. On false, `out` is left as it was.
bool NumberOf(const FieldValue& value, double& out) {
    if (const auto* i = std::get_if<int>(&value)) {
        out = *i;
    } else if (const auto* f = std::get_if<float>(&value)) {
        out = *f;
    } else if (const auto* d = std::get_if<double>(&value)) {
        out = *d;
    } else {
        return false;
    }
    return true;
}

std::string Mismatch(const FieldType& type, const FieldValue& value) {
    // Indexed by the variant's active alternative, so the order must follow FieldValue's
    // alternatives, and a new alternative needs a name here.
    static constexpr const char* kNames[] = {"bool",      "number",  "number",  "number",
                                             "string",    "Vector2", "Vector3", "Color",
                                             "reference", "list",    "struct"};
    std::string got = kNames[value.index()];
    if (const auto* text = std::get_if<std::string>(&value)) {
        got += " '" + *text + "'";
    } else if (type.kind == FieldKind::Int) {
        // An int field can refuse a number for its value, so the message shows it: 2.5 gives
        // "expected int, got number 2.500000".
        double n = 0;
        if (NumberOf(value, n)) {
            got = "number " + std::to_string(n);
        }
    }
    return "expected " + type.Describe() + ", got " + got;
}

// NaN fails both comparisons, so the negated test refuses it too. 3.0 equals its truncation and is
// stored as 3, while 2.5 truncates to 2 and is refused with `out` untouched.
bool IntFromNumber(double number, const FieldType& t, int& out, std::string& error) {
    // Range first: converting an out-of-range double to int is undefined.
    if (!(number >= std::numeric_limits<int>::min() && number <= std::numeric_limits<int>::max()) ||
        number != std::trunc(number)) {
        error = Mismatch(t, FieldValue(number));
        return false;
    }
    out = static_cast<int>(number);
    return true;
}

// MakeType calls this before the field is appended, so the type's entry then holds only the fields
// added earlier.
void Unregistered(const char* what, const std::string& field) {
    // A registration mistake, found at start-up: the program cannot go on without it.
    throw std::logic_error("reflected field '" + field + "' has a " + what +
                           " type that is not registered (register it first)");
}

}  // namespace reflect_detail
}  // namespace engine
