/*
 * Copies a tree of game objects in two passes: the first creates the objects and components and
 * records which id became which, the second copies the fields and turns references to originals
 * into references to copies. Build does both from work lists that Collect fills parent first, and
 * it gives up before creating anything when a component's type is not registered. The lists stay
 * in the scene between copies, so a later copy reuses their memory. Instantiate picks the lists,
 * calls Build and only then activates the top object.
 */
#include "engine/reflect/Instantiate.h"

#include <algorithm>
#include <utility>
#include <vector>

#include "engine/core/Scene.h"
#include "engine/log/Log.h"
#include "engine/reflect/TypeRegistry.h"

namespace engine {
namespace {

// Original id to copy id, sorted by the original: one block, searched by halving.
using IdMap = std::vector<std::pair<ObjectId, ObjectId>>;

// Goes down through lists and structs to the references inside them. An id that is not in the map,
// such as that of an object outside the copied tree, is left as it is.
void Remap(FieldValue& value, const IdMap& copies) {
    if (auto* ref = std::get_if<ObjectRef>(&value)) {
        // The map must be sorted by now. The key pairs the id with kNoObject so that the search
        // lands on this id's entry, which needs kNoObject to sort no later than a copy's id.
        auto it =
            std::lower_bound(copies.begin(), copies.end(), std::make_pair(ref->id, kNoObject));
        if (it != copies.end() && it->first == ref->id) {
            ref->id = it->second;
        }
    } else if (auto* list = std::get_if<FieldList>(&value)) {
        for (FieldValue& element : *list) {
            Remap(element, copies);
        }
    } else if (auto* fields = std::get_if<FieldStruct>(&value)) {
        for (FieldEntry& entry : *fields) {
            Remap(entry.value, copies);
        }
    }
}

struct Source {
    const GameObject* object;
    int parent;  // index in the list, -1 for the top
};

// One component whose fields are still to be copied. `from` and `to` are the pointers
// TypeInfo::Cast returned, which the field accessors expect as owner.
struct Copied {
    const FieldInfo* fields;
    size_t count;
    const void* from;
    void* to;
};

// The work lists of a copy, kept in the scene between copies. A copy made while another
// is being built (from a field's setter) uses lists of its own.
struct CopyLists : Scene::Scratch {
    std::vector<Source> sources;
    std::vector<const TypeInfo*> componentTypes;  // in the order the copy meets them
    std::vector<Copied> pending;
    std::vector<GameObject*> copies;
    IdMap ids;
    bool busy = false;
};

// Marks the lists busy for one copy and releases them on every way out of the scope. Clearing the
// vectors keeps their capacity for the next copy.
struct InUse {
    CopyLists& lists;
    explicit InUse(CopyLists& l) : lists(l) {
        lists.busy = true;
        lists.sources.clear();
        lists.componentTypes.clear();
        lists.pending.clear();
        lists.copies.clear();
        lists.ids.clear();
    }
    ~InUse() { lists.busy = false; }
    InUse(const InUse&) = delete;
    InUse& operator=(const InUse&) = delete;
};

// Puts a parent before its children. A top with children A and B, where A has a child C, is listed
// as top, A, C, B with the parents -1, 0, 1, 0.
void Collect(const GameObject& o, int parent, std::vector<Source>& out) {
    int index = static_cast<int>(out.size());
    out.push_back({&o, parent});
    for (const GameObject* child : o.children()) {
        Collect(*child, index, out);
    }
}

GameObject* Build(const GameObject& original, Scene& scene, GameObject* parent, CopyLists& lists);

}  // namespace

GameObject* Instantiate(const GameObject& original, GameObject* parent) {
    // A given parent decides the scene, even when the original lives in another one.
    return Instantiate(original, parent ? parent->scene() : original.scene(), parent);
}

GameObject* Instantiate(const GameObject& original, Scene& scene, GameObject* parent) {
    if (parent && &parent->scene() != &scene) {
        Log::Error("Instantiate: the parent '" + parent->name() + "' of the copy of '" +
                   original.name() + "' is in another scene; nothing was copied");
        return nullptr;
    }
    std::unique_ptr<Scene::Scratch>& kept = scene.copyScratch();
    // The slot may be empty or hold another kind of scratch; after this the static casts below are
    // valid.
    if (!dynamic_cast<CopyLists*>(kept.get())) {
        kept = std::make_unique<CopyLists>();
    }
    CopyLists own;
    CopyLists& lists = static_cast<CopyLists&>(*kept).busy ? own : static_cast<CopyLists&>(*kept);
    GameObject* top = nullptr;
    {
        // The lists are released before the activation below, so code woken there can copy a tree
        // with the scene's lists again.
        InUse inUse(lists);
        top = Build(original, scene, parent, lists);
    }
    if (top && original.activeSelf()) {
        scene.SetActive(std::span<GameObject* const>(&top, 1), true);
    }
    return top;
}

namespace {

GameObject* Build(const GameObject& original, Scene& scene, GameObject* parent, CopyLists& lists) {
    // The subtree is listed before anything is created: `parent` may lie inside it.
    std::vector<Source>& sources = lists.sources;
    Collect(original, -1, sources);
    const TypeRegistry& types = TypeRegistry::Instance();
    std::vector<const TypeInfo*>& componentTypes = lists.componentTypes;
    for (const Source& s : sources) {
        for (const auto& c : s.object->components()) {
            if (c.get() == &s.object->transform()) {
                continue;
            }
            const TypeInfo* type = types.Of(*c);
            if (!type) {
                Log::Error("Instantiate: '" + s.object->name() + "' has a component " +
                           c->TypeName() + ", which is not reflected; nothing was copied");
                return nullptr;
            }
            componentTypes.push_back(type);
        }
    }

    std::vector<Copied>& pending = lists.pending;
    pending.reserve(componentTypes.size());
    std::vector<GameObject*>& copies = lists.copies;
    copies.reserve(sources.size());
    IdMap& ids = lists.ids;
    ids.reserve(sources.size() * 2 + componentTypes.size());
    size_t nextType = 0;
    for (const Source& s : sources) {
        const GameObject& from = *s.object;
        // The parent's copy already exists, because Collect lists it earlier.
        GameObject* under = s.parent < 0 ? parent : copies[s.parent];
        // The top is built inactive; nothing wakes before every field is set.
        GameObject& to =
            scene.CreateGameObject(from.name(), under, s.parent < 0 ? false : from.activeSelf());
        copies.push_back(&to);
        to.ReserveComponents(from.components().size());
        to.SetTag(from.tag());
        to.SetLayer(from.layer());
        to.transform().SetLocalPosition(from.transform().localPosition());
        to.transform().SetLocalRotation(from.transform().localRotation());
        to.transform().SetLocalScale(from.transform().localScale());
        ids.emplace_back(from.Id(), to.Id());
        // The transform is a component with an id of its own, so a reference to it needs its own
        // entry.
        ids.emplace_back(from.transform().Id(), to.transform().Id());
        for (const auto& c : from.components()) {
            if (c.get() == &from.transform()) {
                continue;
            }
            // This loop must visit and skip the same components as the checking loop above, or the
            // types would no longer match.
            const TypeInfo* type = componentTypes[nextType++];
            Component& made = to.AddComponent(type->Create());
            made.SetEnabled(c->enabled());
            ids.emplace_back(c->Id(), made.Id());
            pending.push_back(
                {type->fields().data(), type->fields().size(), type->Cast(*c), type->Cast(made)});
        }
    }
    std::sort(ids.begin(), ids.end());
    for (const Copied& p : pending) {
        for (size_t i = 0; i < p.count; ++i) {
            const FieldInfo& f = p.fields[i];
            if (f.CopyDirect(p.from, p.to)) {
                continue;
            }
            // Fields that CopyDirect turned down take the slower way through a FieldValue, where
            // references can be remapped.
            FieldValue value = f.Get(p.from);
            if (f.type().hasRefs) {
                Remap(value, ids);
            }
            std::string error;
            if (!f.Set(p.to, value, error)) {
                // A refused value is logged and the copy goes on with the next field.
                Log::Error("Instantiate: field '" + f.name() + "': " + error);
            }
        }
    }
    return copies.front();
}

}  // namespace
}  // namespace engine
