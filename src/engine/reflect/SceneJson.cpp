/*
 * Turns JSON text into objects of a scene, and object trees back into JSON. Loading parses the
 * text, then Loader builds all objects and queues the fields of their components; a second pass
 * sets the fields, when a reference can also name an object that comes later in the file.
 * JsonToValue checks and converts each value by its FieldType. LoadScene activates the roots last,
 * and an error before that undoes the whole load. For saving, Writer first indexes the path of
 * each object, then writes the trees, leaving out object settings that equal the loader's
 * defaults.
 */
#include "engine/reflect/SceneJson.h"

#include <charconv>
#include <cstdlib>
#include <fstream>
#include <limits>
#include <sstream>
#include <unordered_map>
#include <unordered_set>

#include "engine/core/CharConv.h"
#include "engine/log/Log.h"
#include "engine/reflect/TypeRegistry.h"

namespace engine {
namespace {

using nlohmann::json;

// Signed, unsigned and floating numbers are separate types in the library; they all read as
// "number" here.
const char* JsonKind(const json& j) {
    switch (j.type()) {
        case json::value_t::null:
            return "null";
        case json::value_t::boolean:
            return "bool";
        case json::value_t::string:
            return "string";
        case json::value_t::array:
            return "array";
        case json::value_t::object:
            return "object";
        default:
            return "number";
    }
}

// Strings and numbers are quoted in the message, arrays and objects are named by kind alone: a 3
// where a bool belongs gives "expected bool, got number 3".
std::string Expected(const std::string& what, const json& got) {
    // Appended piece by piece: GCC warns falsely on the chain of + here.
    std::string text = "expected ";
    text.append(what).append(", got ").append(JsonKind(got));
    if (got.is_string()) {
        text.append(" '").append(got.get_ref<const std::string&>()).append("'");
    } else if (got.is_number()) {
        text.append(" ").append(got.dump());
    }
    return text;
}

// [x, y], [x, y, z] or [r, g, b, a]: `count` numbers, the last `optional` of them
// may be left out and keep `fill`.
bool ReadFloats(const json& j, float* out, size_t count, size_t optional) {
    // With count 3 and optional 1, arrays of two or three pass: 2 + 1 is not below 3, but 1 + 1
    // is.
    if (!j.is_array() || j.size() > count || j.size() + optional < count) {
        return false;
    }
    for (size_t i = 0; i < j.size(); ++i) {
        if (!j[i].is_number()) {
            return false;
        }
        // Callers pass the address of a first member, so the vector and color types must hold
        // their components as consecutive floats in file order.
        out[i] = j[i].get<float>();
    }
    return true;
}

// Finds objects by their path inside the file being loaded.
class PathResolver {
public:
    explicit PathResolver(const std::vector<GameObject*>& roots) : roots_(roots) {}

    GameObject* Find(std::string_view path) const {
        size_t slash = path.find('/');
        // For "Room/Door/Handle" this is "Room", and "Door/Handle" is left for Transform::Find.
        // Without a slash it is the whole path.
        std::string_view first = path.substr(0, slash);
        for (GameObject* root : roots_) {
            if (root->name() == first) {
                if (slash == std::string_view::npos) {
                    return root;
                }
                // The first root of that name decides: when nothing is found below it, a later
                // root with the same name is not tried.
                Transform* t = root->transform().Find(path.substr(slash + 1));
                return t ? &t->gameObject() : nullptr;
            }
        }
        return nullptr;
    }

private:
    // Held by reference, so the vector must outlive the resolver.
    const std::vector<GameObject*>& roots_;
};

// Converts one value by its declared type and calls itself for list elements and struct fields. A
// case that breaks out of the switch ends in the general "expected ..., got ..." message at the
// bottom; a case that knows more sets its own error and returns. `out` is assigned only on
// success.
bool JsonToValue(const json& j, const FieldType& t, const PathResolver& paths, FieldValue& out,
                 std::string& error) {
    switch (t.kind) {
        case FieldKind::Bool:
            if (!j.is_boolean()) {
                break;
            }
            out = j.get<bool>();
            return true;
        case FieldKind::Int:
            // Unsigned values are compared as uint64_t because a huge one would wrap in int64_t:
            // 18446744073709551615 would turn into -1 and pass as an int. A number written with a
            // fraction, even 1.0, is not an integer to the library and is refused.
            if (!j.is_number_integer() || j.get<int64_t>() < std::numeric_limits<int>::min() ||
                (j.is_number_unsigned() ? j.get<uint64_t>() > std::numeric_limits<int>::max()
                                        : j.get<int64_t>() > std::numeric_limits<int>::max())) {
                break;
            }
            out = j.get<int>();
            return true;
        case FieldKind::Float:
            // Whole numbers are accepted too, so 2 works as well as 2.0.
            if (!j.is_number()) {
                break;
            }
            out = j.get<float>();
            return true;
        case FieldKind::Double:
            if (!j.is_number()) {
                break;
            }
            out = j.get<double>();
            return true;
        case FieldKind::String:
        case FieldKind::Enum:
            if (!j.is_string()) {
                break;
            }
            // An enum stays a string in the value; it is only checked that the name is one of the
            // registered ones.
            if (t.kind == FieldKind::Enum && !t.enumInfo->ValueOf(j.get<std::string>())) {
                error = "'" + j.get<std::string>() + "' is not a value of enum " + t.enumInfo->name;
                return false;
            }
            out = j.get<std::string>();
            return true;
        case FieldKind::Vector2: {
            Vector2 v;
            if (!ReadFloats(j, &v.x, 2, 0)) {
                break;
            }
            out = v;
            return true;
        }
        case FieldKind::Vector3: {
            Vector3 v;
            if (!ReadFloats(j, &v.x, 3, 1)) {
                break;
            }
            out = v;
            return true;
        }
        case FieldKind::Color: {
            Color c;
            if (!ReadFloats(j, &c.r, 4, 1)) {
                break;
            }
            out = c;
            return true;
        }
        case FieldKind::ObjectRef:
        case FieldKind::ComponentRef: {
            // Null is a valid value for both kinds of reference and gives the null reference.
            if (j.is_null()) {
                out = ObjectRef{};
                return true;
            }
            bool component = t.kind == FieldKind::ComponentRef;
            const json* path = &j;
            if (component) {
                // Exactly these two keys are allowed, so a stray third key is an error and not
                // silently dropped.
                if (!j.is_object() || j.size() != 2 || !j.contains("path") ||
                    !j["path"].is_string() || !j.contains("type") || !j["type"].is_string()) {
                    error = Expected(t.Describe() + R"( as {"path": ..., "type": ...} or null)", j);
                    return false;
                }
                path = &j["path"];
            } else if (!j.is_string()) {
                error = Expected(t.Describe() + " as a path or null", j);
                return false;
            }
            const std::string& text = path->get_ref<const std::string&>();
            GameObject* object = paths.Find(text);
            if (!object) {
                error = "no object at path '" + text + "' in this file";
                return false;
            }
            if (!component) {
                out = ObjectRef{object->Id()};
                return true;
            }
            const std::string& type = j["type"].get_ref<const std::string&>();
            Component* target = object->GetComponent(type);
            if (!target) {
                error = "no component " + type + " on '" + text + "'";
                return false;
            }
            // The component was found by the name in the file; accepts then decides whether that
            // object fits the type the field was declared with.
            if (!t.accepts(target)) {
                error = "expected " + t.Describe() + ", got " + type + " on '" + text + "'";
                return false;
            }
            out = ObjectRef{target->Id()};
            return true;
        }
        case FieldKind::List: {
            if (!j.is_array()) {
                break;
            }
            FieldList list;
            list.reserve(j.size());
            for (size_t i = 0; i < j.size(); ++i) {
                FieldValue element;
                if (!JsonToValue(j[i], *t.element, paths, element, error)) {
                    // Elements are counted from 1 in messages. Each level puts its own prefix in
                    // front, so a bad second element of a list inside a struct reads "field
                    // 'points': element 2: expected ...".
                    error = "element " + std::to_string(i + 1) + ": " + error;
                    return false;
                }
                list.push_back(std::move(element));
            }
            out = std::move(list);
            return true;
        }
        case FieldKind::Struct: {
            if (!j.is_object()) {
                break;
            }
            FieldStruct fields;
            // Only the fields present in the file go into the value. A name the struct does not
            // have fails the load, which brings typing errors to light.
            for (const auto& [key, value] : j.items()) {
                const FieldInfo* f = t.structInfo->FindField(key);
                if (!f) {
                    error = "unknown field '" + key + "' on " + t.structInfo->name();
                    return false;
                }
                FieldValue v;
                if (!JsonToValue(value, f->type(), paths, v, error)) {
                    error = "field '" + key + "': " + error;
                    return false;
                }
                fields.push_back({key, std::move(v)});
            }
            out = std::move(fields);
            return true;
        }
    }
    error = Expected(t.Describe(), j);
    return false;
}

// Carries the state of one load. `pending_` points into the parsed document and `file_` views the
// caller's string, so both must outlive the Loader. An instance is meant for a single Build, since
// a failed one clears nothing but the roots.
class Loader {
public:
    Loader(Scene& scene, std::string_view file) : scene_(scene), file_(file) {}

    // Builds every object inactive and sets every field; on failure destroys what it
    // built (nothing woke, so no hook runs) and returns false.
    bool Build(const std::vector<const json*>& roots) {
        for (const json* root : roots) {
            if (!BuildObject(*root, nullptr, "")) {
                return Abandon();
            }
        }
        // Made after the first loop, when all objects and components exist, so the order of
        // objects in the file does not matter to references.
        PathResolver paths(roots_);
        for (const Pending& p : pending_) {
            if (!SetFields(p, paths)) {
                return Abandon();
            }
        }
        return true;
    }

    // Gives back false so that callers can fail and return in one statement. A message looks like
    // "level.json: Room/Door: unknown key 'colour'"; with an empty path the middle part is left
    // out.
    bool Fail(const std::string& path, const std::string& message) {
        error_ = std::string(file_) + ": " + (path.empty() ? "" : path + ": ") + message;
        return false;
    }

    const std::string& error() const { return error_; }
    const std::vector<GameObject*>& roots() const { return roots_; }
    const std::vector<bool>& rootActive() const { return root_active_; }

private:
    // The fields of one component, kept for the second pass. The path is stored along with them
    // because that pass no longer walks the tree and still has to say where an error is.
    struct Pending {
        Component* component;
        const TypeInfo* type;
        const json* fields;
        std::string path;
    };

    bool Abandon() {
        // Going through the roots is enough, as the other objects were created below one of them.
        for (GameObject* root : roots_) {
            scene_.DestroyImmediate(*root);
        }
        roots_.clear();
        return false;
    }

    // Creates one object with its components, then its children by recursion. The object's own
    // keys are checked before it is created; component fields are only queued.
    bool BuildObject(const json& j, GameObject* parent, const std::string& parentPath) {
        if (!j.is_object()) {
            // There is no name yet to extend the path with, so this error is reported at the
            // parent.
            return Fail(parentPath, Expected("an object", j));
        }
        std::string name = "GameObject";
        if (j.contains("name")) {
            if (!j["name"].is_string()) {
                return Fail(parentPath, "name: " + Expected("a string", j["name"]));
            }
            name = j["name"].get<std::string>();
        }
        // An object without a name counts as "GameObject" here too, so that is how error messages
        // show it and how references can reach it.
        std::string path = parentPath.empty() ? name : parentPath + "/" + name;
        static const std::unordered_set<std::string> kKeys = {"name",   "tag",        "layer",
                                                              "active", "position",   "rotation",
                                                              "scale",  "components", "children"};
        for (const auto& [key, value] : j.items()) {
            if (!kKeys.count(key)) {
                return Fail(path, "unknown key '" + key + "'");
            }
        }
        // Reuses JsonToValue with a type that has nothing but its kind, which suffices for the
        // plain kinds read below. `j` is const and its operator[] needs the key to exist, so each
        // call stands behind a contains check.
        auto read = [&](const char* key, FieldKind kind, FieldValue& out) {
            FieldType t;
            t.kind = kind;
            std::string error;
            if (!JsonToValue(j[key], t, PathResolver(roots_), out, error)) {
                return Fail(path, std::string(key) + ": " + error);
            }
            return true;
        };
        // The defaults for keys left out. Each must already hold the alternative that std::get
        // asks for below: 0.0f and not 0.0 for the rotation, a std::string for the tag.
        // Writer::Tree leaves out these same values, so a change here needs one there.
        FieldValue active = true, tag = std::string("Untagged"), layer = 0;
        FieldValue position = Vector3{}, rotation = 0.0f, scale = Vector3::One();
        if ((j.contains("active") && !read("active", FieldKind::Bool, active)) ||
            (j.contains("tag") && !read("tag", FieldKind::String, tag)) ||
            (j.contains("layer") && !read("layer", FieldKind::Int, layer)) ||
            (j.contains("position") && !read("position", FieldKind::Vector3, position)) ||
            (j.contains("rotation") && !read("rotation", FieldKind::Float, rotation)) ||
            (j.contains("scale") && !read("scale", FieldKind::Vector3, scale))) {
            return false;
        }
        // Checked before the object is created; the loops further down rely on both being arrays.
        for (const char* list : {"components", "children"}) {
            if (j.contains(list) && !j[list].is_array()) {
                return Fail(path, std::string(list) + ": " + Expected("an array", j[list]));
            }
        }
        // Roots are built inactive; they take their own flag once everything is built.
        bool is_active = std::get<bool>(active);
        GameObject& object = scene_.CreateGameObject(name, parent, parent ? is_active : false);
        if (!parent) {
            // Recorded before the components and children are built, so that Abandon also finds a
            // root that fails halfway. Both vectors grow together and share their index.
            roots_.push_back(&object);
            root_active_.push_back(is_active);
        }
        object.SetTag(std::get<std::string>(tag));
        object.SetLayer(std::get<int>(layer));
        object.transform().SetLocalPosition(std::get<Vector3>(position));
        object.transform().SetLocalRotation(std::get<float>(rotation));
        object.transform().SetLocalScale(std::get<Vector3>(scale));
        if (j.contains("components")) {
            for (const json& c : j["components"]) {
                if (!AddComponent(object, c, path)) {
                    return false;
                }
            }
        }
        if (j.contains("children")) {
            for (const json& child : j["children"]) {
                if (!BuildObject(child, &object, path)) {
                    return false;
                }
            }
        }
        return true;
    }

    // Checks the whole entry before it attaches the component, and leaves the contents of "fields"
    // to SetFields.
    bool AddComponent(GameObject& object, const json& j, const std::string& path) {
        if (!j.is_object() || !j.contains("type") || !j["type"].is_string()) {
            return Fail(path, R"(a component is {"type": ..., "fields": {...}}, got )" + j.dump());
        }
        const std::string& typeName = j["type"].get_ref<const std::string&>();
        for (const auto& [key, value] : j.items()) {
            if (key != "type" && key != "enabled" && key != "fields") {
                return Fail(path, "unknown key '" + key + "' in component " + typeName);
            }
        }
        if (typeName == "Transform") {
            return Fail(path, "Transform is written as the object's position, rotation, scale");
        }
        const TypeInfo* type = TypeRegistry::Instance().Find(typeName);
        // The registry knows plain structs as well, and those cannot be attached to an object.
        if (!type || !type->IsComponent()) {
            return Fail(path, "unknown component type '" + typeName + "'");
        }
        if (j.contains("enabled") && !j["enabled"].is_boolean()) {
            return Fail(path, "enabled of " + typeName + ": " + Expected("bool", j["enabled"]));
        }
        const json* fields = j.contains("fields") ? &j["fields"] : nullptr;
        if (fields && !fields->is_object()) {
            return Fail(path, "fields of " + typeName + ": " + Expected("an object", *fields));
        }
        Component& c = object.AddComponent(type->Create());
        c.SetEnabled(j.value("enabled", true));
        if (fields) {
            // A component without "fields" is not queued and keeps the values it was created with.
            pending_.push_back({&c, type, fields, path});
        }
        return true;
    }

    // Sets the fields the file names; the others stay as created. The library keeps object keys
    // sorted, so setters run in alphabetical order of the field names, not in the order of the
    // file.
    bool SetFields(const Pending& p, const PathResolver& paths) {
        void* owner = p.type->Cast(*p.component);
        for (const auto& [key, value] : p.fields->items()) {
            const FieldInfo* f = p.type->FindField(key);
            if (!f) {
                return Fail(p.path, "unknown field '" + key + "' on " + p.type->name());
            }
            FieldValue v;
            std::string error;
            // A value can fail twice: it does not convert to the field's type, or the field itself
            // refuses it. Both leave their reason in `error`.
            if (!JsonToValue(value, f->type(), paths, v, error) || !f->Set(owner, v, error)) {
                return Fail(p.path, "field '" + key + "' on " + p.type->name() + ": " + error);
            }
        }
        return true;
    }

    Scene& scene_;
    std::string_view file_;
    std::string error_;
    std::vector<GameObject*> roots_;
    std::vector<bool> root_active_;
    std::vector<Pending> pending_;
};

// For errors not logged yet. ParseJson logs its own, so its callers return the failure directly
// and the line appears once.
template <class T>
Outcome<T> Failed(std::string error) {
    Log::Error(error);
    return Outcome<T>::Fail(std::move(error));
}

// Empty on success, else the logged error.
std::string ParseJson(std::string_view text, std::string_view file, json& doc) {
    try {
        doc = json::parse(text);
    } catch (const json::exception& e) {  // parse errors, and numbers out of range
        std::string error = std::string(file) + ": malformed JSON: " + e.what();
        Log::Error(error);
        return error;
    }
    return {};
}

Outcome<std::string> ReadFile(const std::filesystem::path& path) {
    // Binary mode hands the bytes to the parser unchanged, without newline translation.
    std::ifstream in(path, std::ios::binary);
    if (!in) {
        return Outcome<std::string>::Fail(path.string() + ": cannot be read");
    }
    std::ostringstream text;
    // An empty file gives an empty text, which the parser then reports as malformed JSON.
    text << in.rdbuf();
    return Outcome<std::string>::Ok(text.str());
}

// Shortest text that reads back as the same float, so 0.1f is written as 0.1.
json FloatJson(float f) {
    // The shortest form of a float takes far less than 32 characters, which leaves room for the
    // closing zero.
    char buffer[32];
    auto end = engine::ToChars(buffer, buffer + sizeof buffer, f).ptr;
    *end = '\0';
    // JSON numbers are stored as doubles here. Widening 0.1f directly would be written as
    // 0.10000000149011612; the double read from the text "0.1" is written as 0.1.
    return std::strtod(buffer, nullptr);
}

json FloatsJson(const float* f, size_t count) {
    json a = json::array();
    for (size_t i = 0; i < count; ++i) {
        a.push_back(FloatJson(f[i]));
    }
    return a;
}

// Writes object trees as JSON. The constructor indexes all roots before Tree is called, so a
// reference can point from one root's tree into another's, whichever is written first.
class Writer {
public:
    explicit Writer(const std::vector<const GameObject*>& roots) {
        for (const GameObject* root : roots) {
            Index(*root, root->name());
        }
    }

    json Tree(const GameObject& o) {
        json j;
        j["name"] = o.name();
        // The tag and the settings below are written only when they differ from what
        // Loader::BuildObject assumes for a missing key.
        if (o.tag() != "Untagged") {
            j["tag"] = o.tag();
        }
        if (o.layer() != 0) {
            j["layer"] = o.layer();
        }
        if (!o.activeSelf()) {
            j["active"] = false;
        }
        const Transform& t = o.transform();
        const Vector3 position = t.localPosition(), scale = t.localScale();
        if (!(position == Vector3{})) {
            j["position"] = FloatsJson(&position.x, 3);
        }
        if (t.localRotation() != 0) {
            j["rotation"] = FloatJson(t.localRotation());
        }
        if (!(scale == Vector3::One())) {
            j["scale"] = FloatsJson(&scale.x, 3);
        }
        for (const auto& c : o.components()) {
            // The transform is written above as position, rotation and scale; the loader refuses
            // it as a component entry.
            if (c.get() == &o.transform()) {
                continue;
            }
            const TypeInfo* type = TypeRegistry::Instance().Of(*c);
            if (!type) {
                Log::Warning(std::string("SaveTree: component ") + c->TypeName() + " on '" +
                             o.name() + "' is not reflected; left out");
                // Unlike Instantiate, which copies nothing in this case, saving goes on with the
                // other components.
                continue;
            }
            json cj;
            cj["type"] = type->name();
            if (!c->enabled()) {
                cj["enabled"] = false;
            }
            // Made an object from the start: a component with no fields must give {}, since the
            // loader does not accept null for "fields".
            json fields = json::object();
            const void* owner = type->Cast(*c);
            for (const FieldInfo& f : type->fields()) {
                fields[f.name()] = Value(f.Get(owner), f.type(), f.name());
            }
            cj["fields"] = std::move(fields);
            // The first push_back turns the missing entry into an array, so an object without such
            // components gets no "components" key. The children below work the same way.
            j["components"].push_back(std::move(cj));
        }
        for (GameObject* child : o.children()) {
            j["children"].push_back(Tree(*child));
        }
        return j;
    }

private:
    // Gives each object its path, the names from its root down joined by slashes. When "Room" has
    // two children called "Door", both get "Room/Door", but only the second is marked ambiguous,
    // because the path does lead to the first.
    void Index(const GameObject& o, const std::string& path) {
        // With two siblings of one name a path finds the first; say so when it matters.
        if (!paths_.emplace(o.Id(), path).second || !used_.insert(path).second) {
            ambiguous_.insert(o.Id());
        }
        for (GameObject* child : o.children()) {
            Index(*child, path + "/" + child->name());
        }
    }

    // The counterpart of JsonToValue: each kind must come out in the form that function accepts.
    // `field` is there for the warnings of Reference and is passed down unchanged, so a reference
    // deep in a list is reported under the component's field.
    json Value(const FieldValue& v, const FieldType& t, const std::string& field) {
        switch (t.kind) {
            case FieldKind::Bool:
                return std::get<bool>(v);
            case FieldKind::Int:
                return std::get<int>(v);
            case FieldKind::Float:
                return FloatJson(std::get<float>(v));
            case FieldKind::Double:
                return std::get<double>(v);
            case FieldKind::String:
            case FieldKind::Enum:
                return std::get<std::string>(v);
            case FieldKind::Vector2:
                return FloatsJson(&std::get<Vector2>(v).x, 2);
            case FieldKind::Vector3:
                return FloatsJson(&std::get<Vector3>(v).x, 3);
            case FieldKind::Color:
                return FloatsJson(&std::get<Color>(v).r, 4);
            case FieldKind::ObjectRef:
            case FieldKind::ComponentRef:
                return Reference(std::get<ObjectRef>(v).id, t.kind, field);
            case FieldKind::List: {
                // An empty list has to be written as [], because the loader refuses null for a
                // list. The struct case starts from an empty object for the same reason.
                json a = json::array();
                for (const FieldValue& e : std::get<FieldList>(v)) {
                    a.push_back(Value(e, *t.element, field));
                }
                return a;
            }
            case FieldKind::Struct: {
                json o = json::object();
                for (const FieldEntry& e : std::get<FieldStruct>(v)) {
                    o[e.name] = Value(e.value, t.structInfo->FindField(e.name)->type(), field);
                }
                return o;
            }
        }
        return nullptr;
    }

    // Writes a reference as the path of its object, or null when it cannot be expressed in the
    // saved document.
    json Reference(ObjectId id, FieldKind kind, const std::string& field) {
        Object* target = ObjectTable::Resolve(id);
        // An id that resolves to nothing is written as null without a warning.
        if (!target) {
            return nullptr;
        }
        // Paths belong to game objects, so a component reference is looked up through the object
        // that owns the component.
        const GameObject* object = kind == FieldKind::ObjectRef
                                       ? dynamic_cast<const GameObject*>(target)
                                       : &static_cast<const Component*>(target)->gameObject();
        if (!object) {
            return nullptr;
        }
        // The index covers all the roots passed to the Writer, so "outside" means below none of
        // them.
        auto it = paths_.find(object->Id());
        if (it == paths_.end()) {
            Log::Warning("SaveTree: field '" + field + "' refers to " + ObjectTable::Describe(id) +
                         " outside the saved tree; written as null");
            return nullptr;
        }
        // Only a warning: the path is written all the same, and the reference may come back
        // pointing to another object.
        if (ambiguous_.count(object->Id())) {
            Log::Warning("SaveTree: field '" + field + "' refers to '" + it->second +
                         "', a path another object has too; it will load as the first");
        }
        if (kind == FieldKind::ObjectRef) {
            return it->second;
        }
        // A braced list of pairs that start with strings becomes a JSON object, with the two keys
        // JsonToValue requires for a component.
        return {{"path", it->second}, {"type", target->TypeName()}};
    }

    std::unordered_map<ObjectId, std::string> paths_;
    // The paths taken so far. Index uses it to notice a second object with the same path.
    std::unordered_set<std::string> used_;
    std::unordered_set<ObjectId> ambiguous_;
};

}  // namespace

// Takes the text from parsing to active objects. The parsed document stays alive in this function
// for as long as the Loader, which keeps pointers into it.
Outcome<std::vector<GameObject*>> LoadScene(Scene& scene, std::string_view text,
                                            std::string_view fileName) {
    using R = Outcome<std::vector<GameObject*>>;
    json doc;
    if (std::string error = ParseJson(text, fileName, doc); !error.empty()) {
        return R::Fail(std::move(error));
    }
    // "objects" must be the only key, so any other entry at the top level is an error.
    if (!doc.is_object() || doc.size() != 1 || !doc.contains("objects") ||
        !doc["objects"].is_array()) {
        return Failed<std::vector<GameObject*>>(std::string(fileName) +
                                                R"(: a scene is {"objects": [...]})");
    }
    std::vector<const json*> roots;
    for (const json& o : doc["objects"]) {
        roots.push_back(&o);
    }
    Loader loader(scene, fileName);
    if (!loader.Build(roots)) {
        return Failed<std::vector<GameObject*>>(loader.error());
    }
    // Collects the roots whose own flag is on; the others stay inactive but are still part of the
    // result.
    std::vector<GameObject*> active;
    for (size_t i = 0; i < loader.roots().size(); ++i) {
        if (loader.rootActive()[i]) {
            active.push_back(loader.roots()[i]);
        }
    }
    // One call wakes all these trees, after every root in the file is complete, so code that runs
    // on waking finds the fields of the other roots set too.
    scene.SetActive(active, true);
    return R::Ok(loader.roots());
}

Outcome<std::vector<GameObject*>> LoadSceneFile(Scene& scene, const std::filesystem::path& path) {
    auto text = ReadFile(path);
    if (!text.ok()) {
        // ReadFile does not log, so its error is logged here. LoadScene logs its own errors, and
        // its result is passed on as it is.
        return Failed<std::vector<GameObject*>>(text.error());
    }
    return LoadScene(scene, text.value(), path.string());
}

Outcome<GameObject*> LoadTemplate(Scene& scene, std::string_view text, std::string_view fileName) {
    json doc;
    if (std::string error = ParseJson(text, fileName, doc); !error.empty()) {
        return Outcome<GameObject*>::Fail(std::move(error));
    }
    Loader loader(scene, fileName);
    // A template document is a single object without the "objects" wrapper. Build gets one root,
    // so roots() holds exactly one entry once it succeeds.
    if (!loader.Build({&doc})) {
        return Failed<GameObject*>(loader.error());
    }
    // Nothing is activated here: the root stays inactive even when the document says otherwise,
    // and what lies below it does not wake either.
    return Outcome<GameObject*>::Ok(loader.roots().front());
}

json SaveScene(std::span<GameObject* const> roots) {
    // All roots go to one Writer, so that references between them are written as paths and not as
    // null.
    Writer writer(std::vector<const GameObject*>(roots.begin(), roots.end()));
    json objects = json::array();
    for (GameObject* root : roots) {
        objects.push_back(writer.Tree(*root));
    }
    // The result has the one key "objects" that LoadScene expects, also when there are no roots
    // and the array is empty.
    return {{"objects", std::move(objects)}};
}

}  // namespace engine
