#pragma once
// The value of a reflected field as a small variant, and the description of a field's
// type. Loading, copying and script access all go through these, so none of them needs
// to know the C++ types of the fields.

#include <memory>
#include <string>
#include <variant>
#include <vector>

#include "engine/core/Math.h"
#include "engine/core/Object.h"

namespace engine {

struct FieldValue;
struct FieldEntry;
// Elements of a list field, in order.
using FieldList = std::vector<FieldValue>;
// Fields of a nested struct, by name.
using FieldStruct = std::vector<FieldEntry>;

// A reference to an object or a component; kNoObject is the null reference.
struct ObjectRef {
    ObjectId id = kNoObject;
    friend bool operator==(ObjectRef a, ObjectRef b) { return a.id == b.id; }
};

// Enums travel as their names (std::string).
struct FieldValue : std::variant<bool, int, float, double, std::string, Vector2, Vector3, Color,
                                 ObjectRef, FieldList, FieldStruct> {
    using variant::variant;
    FieldValue(const char* text);  // NOLINT: implicit by design
};

struct FieldEntry {
    std::string name;
    FieldValue value;
    friend bool operator==(const FieldEntry&, const FieldEntry&) = default;
};

// Defined once FieldEntry is complete: building any alternative needs the whole variant.
inline FieldValue::FieldValue(const char* text) : variant(std::string(text)) {}

enum class FieldKind {
    Bool,
    Int,
    Float,
    Double,
    String,
    Vector2,
    Vector3,
    Color,
    Enum,          // a C++ enum, by the names it was registered with
    ObjectRef,     // Ref<GameObject>
    ComponentRef,  // Ref<SomeComponent>
    List,          // std::vector of any of these
    Struct,        // a registered plain struct
};

class TypeInfo;
struct EnumInfo;

struct FieldType {
    FieldKind kind = FieldKind::Int;
    const EnumInfo* enumInfo = nullptr;        // Enum
    const TypeInfo* structInfo = nullptr;      // Struct
    std::shared_ptr<const FieldType> element;  // List
    std::string targetName;                    // ComponentRef: "Mover", for messages
    bool (*accepts)(const Object*) = nullptr;  // ComponentRef: is this of the target type?
    bool hasRefs = false;                      // a reference anywhere inside

    // "float", "Ref<Mover>", "list of Vector3", "enum Facing", ...
    std::string Describe() const;
};

}  // namespace engine
