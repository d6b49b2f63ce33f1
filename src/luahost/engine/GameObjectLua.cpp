// GameObject: made and found in the scene, destroyed at the end of the frame or at once.

#include <optional>
#include <string>

#include "engine/bundle/TemplateAsset.h"
#include "engine/core/Scene.h"
#include "engine/log/Log.h"
#include "engine/reflect/TypeRegistry.h"
#include "luahost/binding/ClassBinder.h"
#include "luahost/engine/EngineHandles.h"
#include "luahost/engine/EngineLua.h"
#include "luahost/engine/EngineLua_private.h"

namespace luahost {
namespace {

using engine::Component;
using engine::GameObject;

// Lets scripts make, find, copy and destroy scene objects and reach their components. Arguments
// that may be either an object or a component are read by the Stack specialisations, which walk
// the handle's class chain and hand plain pointers to the functions that do the work. New, Find
// and Instantiate start from the scene given at binding, while destruction goes through the scene
// of the target itself. Immediate destruction first checks whether it would take down the object
// that hosts the running Lua state, and is put off if so.
void DestroyObject(GameObject& object) {
    object.scene().Destroy(object);
}
void DestroyComponent(Component& component) {
    component.scene().Destroy(component);
}

Component* GetComponent(const GameObject& object, std::string_view typeName) {
    return object.GetComponent(typeName);
}

void SetActive(GameObject& object, bool active) {
    object.SetActive(active);
}

}  // namespace

// A parent for a copy: a GameObject, any of its components (its Transform) or nil.
struct ParentArg {
    // Null means no parent, which puts the copy at the top of the scene.
    engine::GameObject* object = nullptr;
};

template <>
struct Stack<ParentArg> {
    // The parent may be left out: Check and Match both accept a missing argument as well as nil.
    static constexpr bool kOptional = true;
    static ParentArg Check(lua_State* L, int index) {
        if (lua_isnoneornil(L, index)) {
            return {};
        }
        // Walks from the handle's own class up through its bases. A Transform does not match at
        // the first step but does at its base Component, so any class bound on Component works
        // without being listed here. If there is no class info the loop is skipped and the type
        // error follows.
        for (const detail::ClassInfo* c = detail::InfoAt(L, index); c; c = c->base) {
            if (c->tag == detail::TagOf<GameObject>()) {
                return {static_cast<GameObject*>(
                    detail::ObjectAt(L, index, detail::TagOf<GameObject>(), false))};
            }
            // A component stands for the object it sits on, so passing a Transform parents the
            // copy to that Transform's object.
            if (c->tag == detail::TagOf<Component>()) {
                return {&static_cast<Component*>(
                             detail::ObjectAt(L, index, detail::TagOf<Component>(), false))
                             ->gameObject()};
            }
        }
        // This has to leave by throwing, since no return value follows it.
        ThrowTypeError(L, index, "GameObject, Transform or nil");
    }
    // Scores the argument: 2 for an object or component handle, 1 for nil or a missing argument, 0
    // for anything else. It looks only at the class and does not fetch the object; Check does
    // that.
    static int Match(lua_State* L, int index) {
        if (lua_isnoneornil(L, index)) {
            return 1;
        }
        for (const detail::ClassInfo* c = detail::InfoAt(L, index); c; c = c->base) {
            if (c->tag == detail::TagOf<GameObject>() || c->tag == detail::TagOf<Component>()) {
                return 2;
            }
        }
        return 0;
    }
    static std::string Name(lua_State*) { return "GameObject|Transform?"; }
};

// What GameObject.DestroyImmediate takes: a GameObject or any component.
struct DestroyTarget {
    // Check fills exactly one of the two pointers. DestroyNow relies on this: when object is null
    // it dereferences component without a test.
    GameObject* object = nullptr;
    Component* component = nullptr;
};

template <>
struct Stack<DestroyTarget> {
    // Unlike the parent argument, there is no branch that accepts nil or a missing value:
    // something has to be named for destruction.
    static DestroyTarget Check(lua_State* L, int index) {
        for (const detail::ClassInfo* c = detail::InfoAt(L, index); c; c = c->base) {
            if (c->tag == detail::TagOf<GameObject>()) {
                return {static_cast<GameObject*>(
                            detail::ObjectAt(L, index, detail::TagOf<GameObject>(), false)),
                        nullptr};
            }
            if (c->tag == detail::TagOf<Component>()) {
                return {nullptr, static_cast<Component*>(detail::ObjectAt(
                                     L, index, detail::TagOf<Component>(), false))};
            }
        }
        ThrowTypeError(L, index, "GameObject or Component");
    }
    static int Match(lua_State* L, int index) {
        for (const detail::ClassInfo* c = detail::InfoAt(L, index); c; c = c->base) {
            if (c->tag == detail::TagOf<GameObject>() || c->tag == detail::TagOf<Component>()) {
                return 2;
            }
        }
        return 0;
    }
    static std::string Name(lua_State*) { return "GameObject|Component"; }
};

namespace {

// The object hosting the state of `L`, or null.
const GameObject* HostOf(lua_State* L) {
    StateLink* link = RawLinkOf(L);
    // A state without a link or a host yields null, and DestroyNow then finds nothing to put off.
    if (!link || link->hostObject == engine::kNoObject) {
        return nullptr;
    }
    // The host is kept as an id and looked up on each call, so a host that is already gone gives
    // null rather than a stale pointer.
    return dynamic_cast<GameObject*>(engine::ObjectTable::Resolve(link->hostObject));
}

// At once, except for the object hosting the calling state (or one above it) and that
// object's components: their destruction closes the state the caller runs in, so it waits
// for the end of the frame.
void DestroyNow(lua_State* L, DestroyTarget target) {
    // L is the state captured when the binding was made, so the host is looked up from that state.
    const GameObject* host = HostOf(L);
    GameObject& object = target.object ? *target.object : target.component->gameObject();
    bool hostGoes = false;
    if (target.object) {
        // Climbs from the host to the top, looking for the target. With a host Door under Room
        // under Level, destroying Room matches at the second step and is put off, while destroying
        // another child of Room never matches and happens at once. A null host skips the loop.
        for (const GameObject* o = host; o && !hostGoes; o = o->parent()) {
            hostGoes = o == target.object;
        }
    } else {
        // Only components on the host itself count here. One on a parent of the host is still
        // destroyed at once, since removing it leaves the host object in place.
        hostGoes = host == &object;
    }
    if (hostGoes) {
        engine::Log::Warning("GameObject.DestroyImmediate: '" + object.name() +
                             "' hosts the running Lua state; destroyed at the end of the frame");
    }
    // Taken before the destruction, while the object is certain to exist.
    engine::Scene& scene = object.scene();
    if (target.object) {
        hostGoes ? scene.Destroy(object) : scene.DestroyImmediate(object);
    } else {
        hostGoes ? scene.Destroy(*target.component) : scene.DestroyImmediate(*target.component);
    }
}

// A copy of a template (active as its file says) or of a scene object, under `parent`
// or at the top of the game scene; nil, with the cause logged, when it cannot be copied.
GameObject* InstantiateIn(engine::Scene& scene, const GameObject& original, ParentArg parent) {
    // A given parent decides the scene, so the copy always lands in the same scene as its parent;
    // the bound scene is used only without one.
    engine::Scene& into = parent.object ? parent.object->scene() : scene;
    return engine::InstantiateObject(original, into, parent.object);
}

}  // namespace

void BindGameObjects(lua_State* L, engine::Scene& scene) {
    // Uses the process-wide type registry; the other overload lets a caller supply its own.
    BindGameObjects(L, scene, engine::TypeRegistry::Instance());
}

void BindGameObjects(lua_State* L, engine::Scene& scene, const engine::TypeRegistry& types) {
    // Declared first so the listing can name them in each other's members.
    ClassBinder<GameObject>(L, "GameObject")
        .Doc("An object of the scene: a name, a transform and its components.");
    ClassBinder<engine::Transform>(L, "Transform");
    // Runs after GameObject is declared, because the listing of the Component and Transform
    // properties names it.
    detail::BindComponentAndTransform(L);
    // Adds properties to Component and the classes derived from it, so Component has to be bound
    // by now.
    detail::BindReflectedFields(L, types);

    // Opens the class declared above a second time, now to add its members. The lambdas capture
    // scene and types by reference, so both must outlive the Lua state.
    ClassBinder<GameObject>(L, "GameObject")
        .Static("New",
                [&scene](std::optional<std::string> name) -> GameObject& {
                    // The default replaces only a missing name; an empty string given by the
                    // script is passed on as it is.
                    return scene.CreateGameObject(name.value_or("New Game Object"));
                })
        .Doc("Makes an empty object in the scene, named (or \"New Game Object\").")
        .Static("Find", [&scene](std::string_view path) -> GameObject* { return scene.Find(path); })
        .Doc("The active object at a path \"A/B\" (A anywhere, \"/A\" only at the top), or nil.")
        .Static("Instantiate",
                [&scene](const GameObject& original, ParentArg parent) {
                    return InstantiateIn(scene, original, parent);
                })
        .Doc(
            "A copy of the object with all its children and components, under the given parent (or "
            "the root).")
        .Static<&DestroyObject, &DestroyComponent>("Destroy")
        .Doc("Destroys the object (with its children) or the component at the end of the frame.")
        .Static("DestroyImmediate", [L](DestroyTarget target) { DestroyNow(L, target); })
        .Doc("Destroys the object or the component at once.")
        .Property<&GameObject::name, &GameObject::SetName>("name")
        .Doc("The object's name.")
        .Property<&GameObject::tag, &GameObject::SetTag>("tag")
        .Doc("The object's tag (e.g. \"Player\").")
        .Property<&GameObject::layer, &GameObject::SetLayer>("layer")
        .Doc("The object's layer number.")
        .Property<&GameObject::activeSelf>("activeSelf")
        .Doc("True when the object itself is set active.")
        .Property<&GameObject::activeInHierarchy>("activeInHierarchy")
        .Doc("True when the object and all its parents are active.")
        .Property<&GameObject::transform>("transform")
        .Doc("The object's Transform.")
        .Method<&SetActive>("SetActive")
        .Doc("Shows or hides the object (and its children); hidden objects get no updates.")
        .Method<&GameObject::CompareTag>("CompareTag")
        .Doc("True when the object has that tag.")
        .Method<&GetComponent>("GetComponent")
        .Doc("The component of that type name on the object, or nil.")
        // By the type's registered name, as templates name it: go:AddComponent("Image").
        .Method("AddComponent",
                [&types](GameObject& object, std::string_view typeName) -> Component& {
                    const engine::TypeInfo* type = types.Find(typeName);
                    // Rejects both unknown names and registered types that are not components,
                    // before anything is created, so a failed call leaves the object unchanged.
                    if (!type || !type->IsComponent()) {
                        throw ScriptError("AddComponent: there is no component type named '" +
                                          std::string(typeName) + "'");
                    }
                    return object.AddComponent(type->Create());
                })
        .Doc("Adds a new component of that type name; an error for an unknown type.");
    // The global goes through the same InstantiateIn as GameObject.Instantiate, so the rules for
    // the parent and the scene hold for both.
    BindFunction(
        L, "newObject",
        [&scene](const GameObject& original, ParentArg parent) {
            return InstantiateIn(scene, original, parent);
        },
        "A copy of the object under the given parent, as GameObject.Instantiate makes it.");
}

}  // namespace luahost
