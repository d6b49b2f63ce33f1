// GameObject: made and found in the scene, destroyed at the end of the frame or at once.

#include <optional>
#include <string>

#include "engine/core/Scene.h"
#include "engine/reflect/TypeRegistry.h"
#include "luahost/binding/ClassBinder.h"
#include "luahost/engine/EngineHandles.h"
#include "luahost/engine/EngineLua.h"
#include "luahost/engine/EngineLua_private.h"

namespace luahost {
namespace {

using engine::Component;
using engine::GameObject;

void DestroyObject(GameObject& object) {
    object.scene().Destroy(object);
}
void DestroyComponent(Component& component) {
    component.scene().Destroy(component);
}
void DestroyObjectNow(GameObject& object) {
    object.scene().DestroyImmediate(object);
}
void DestroyComponentNow(Component& component) {
    component.scene().DestroyImmediate(component);
}

Component* GetComponent(const GameObject& object, std::string_view typeName) {
    return object.GetComponent(typeName);
}

void SetActive(GameObject& object, bool active) {
    object.SetActive(active);
}

}  // namespace

void BindGameObjects(lua_State* L, engine::Scene& scene) {
    BindGameObjects(L, scene, engine::TypeRegistry::Instance());
}

void BindGameObjects(lua_State* L, engine::Scene& scene, const engine::TypeRegistry& types) {
    // Declared first so the listing can name them in each other's members.
    ClassBinder<GameObject>(L, "GameObject");
    ClassBinder<engine::Transform>(L, "Transform");
    detail::BindComponentAndTransform(L);
    detail::BindReflectedFields(L, types);

    ClassBinder<GameObject>(L, "GameObject")
        .Static("New",
                [&scene](std::optional<std::string> name) -> GameObject& {
                    return scene.CreateGameObject(name.value_or("New Game Object"));
                })
        .Static("Find", [&scene](std::string_view path) -> GameObject* { return scene.Find(path); })
        .Static<&DestroyObject, &DestroyComponent>("Destroy")
        .Static<&DestroyObjectNow, &DestroyComponentNow>("DestroyImmediate")
        .Property<&GameObject::name, &GameObject::SetName>("name")
        .Property<&GameObject::tag, &GameObject::SetTag>("tag")
        .Property<&GameObject::layer, &GameObject::SetLayer>("layer")
        .Property<&GameObject::activeSelf>("activeSelf")
        .Property<&GameObject::activeInHierarchy>("activeInHierarchy")
        .Property<&GameObject::transform>("transform")
        .Method<&SetActive>("SetActive")
        .Method<&GameObject::CompareTag>("CompareTag")
        .Method<&GetComponent>("GetComponent");
}

}  // namespace luahost
