#pragma once
// A scene object: name, tag, layer, own active flag, children in order, components.
// Every object has a Transform as its first component. Objects are created and
// destroyed through their Scene, which owns them.

#include <memory>
#include <span>
#include <string>
#include <string_view>
#include <type_traits>
#include <vector>

#include "engine/core/Component.h"
#include "engine/core/Object.h"
#include "engine/core/Transform.h"

namespace engine {

class Scene;

class GameObject : public Object {
public:
    ~GameObject() override;

    const char* TypeName() const override { return "GameObject"; }
    const std::string& DisplayName() const override { return name_; }

    const std::string& name() const { return name_; }
    void SetName(std::string name) { name_ = std::move(name); }
    const std::string& tag() const { return tag_; }
    void SetTag(std::string tag) { tag_ = std::move(tag); }
    bool CompareTag(std::string_view tag) const { return tag_ == tag; }
    int layer() const { return layer_; }
    void SetLayer(int layer) { layer_ = layer; }

    bool activeSelf() const { return active_self_; }
    bool activeInHierarchy() const { return active_in_hierarchy_; }
    // True once its destruction has begun (its destroy hooks may be running).
    bool IsDestroying() const { return destroying_; }
    void SetActive(bool active);

    Transform& transform() const { return *transform_; }
    Scene& scene() const { return *scene_; }
    GameObject* parent() const { return parent_; }
    const std::vector<GameObject*>& children() const { return children_; }
    // True while the object is being destroyed (its destroy hooks are running).

    // Adds a component; on an active object it wakes (and enables) at once.
    template <class T, class... Args>
    T& AddComponent(Args&&... args) {
        static_assert(std::is_base_of_v<Component, T>);
        auto owned = std::make_unique<T>(std::forward<Args>(args)...);
        owned->template BindFramePasses<T>();
        T& ref = *owned;
        Attach(std::move(owned));
        return ref;
    }
    Component& AddComponent(std::unique_ptr<Component> component) {
        Component& ref = *component;
        Attach(std::move(component));
        return ref;
    }

    template <class T>
    T* GetComponent() const {
        for (const auto& c : components_) {
            if (auto* t = dynamic_cast<T*>(c.get()); t && !c->destroying_) {
                return t;
            }
        }
        return nullptr;
    }
    template <class T>
    std::vector<T*> GetComponents() const {
        std::vector<T*> found;
        for (const auto& c : components_) {
            if (auto* t = dynamic_cast<T*>(c.get()); t && !c->destroying_) {
                found.push_back(t);
            }
        }
        return found;
    }
    // By the type's script name ("Transform", "Main").
    Component* GetComponent(std::string_view typeName) const;
    template <class T>
    T* GetComponentInChildren(bool includeInactive = false) const;
    const std::vector<std::unique_ptr<Component>>& components() const { return components_; }
    // Room for `count` components in all, so adding them allocates no larger list.
    void ReserveComponents(size_t count) { components_.reserve(count); }

private:
    friend class Scene;
    friend class Transform;
    using ComponentList = std::vector<std::unique_ptr<Component>>;
    // `components` and `children`: empty lists whose room is reused (a destroyed
    // object's), or none.
    GameObject(Scene& scene, std::string name, ComponentList components = {},
               std::vector<GameObject*> children = {});
    // Destroys the components as the destructor would, and hands back the emptied lists.
    void ReleaseLists(ComponentList& components, std::vector<GameObject*>& children);
    static constexpr size_t kUsualComponents = 4;

    void Attach(std::unique_ptr<Component> component);
    void SetParentInternal(GameObject* parent);
    // Recomputes active-in-hierarchy for this subtree and sends wake/enable/disable.
    void RefreshActive();
    // The same for several subtrees at once: every flag is set before any hook runs, so a
    // hook sees the whole activated hierarchy (a parent's Awake finds its active children).
    static void RefreshActive(std::span<GameObject* const> tops);
    bool ComputeActive() const;
    void UpdateActiveFlags(std::vector<ObjectId>& changed);
    // Sends the hooks the object's current flag calls for; false when a hook destroyed it.
    bool SendActiveHooks();

    // What a destroy and the frame passes read comes first, beside the id, so that a
    // pass over many objects loads one cache line of each (the scene aligns them).
    Scene* scene_;
    GameObject* parent_ = nullptr;
    bool active_self_ = true;
    bool active_in_hierarchy_ = false;
    bool children_dirty_ = false;  // children_ still holds destroyed objects (see Scene)
    bool destroying_ = false;
    bool persistent_ = false;
    int layer_ = 0;
    size_t scene_slot_ = 0;  // where the scene owns it
    std::vector<GameObject*> children_;
    std::vector<std::unique_ptr<Component>> components_;
    Transform* transform_ = nullptr;
    std::string name_;
    std::string tag_ = "Untagged";
    Transform own_transform_;  // transform_, and the first of components_
};

template <class T>
T* GameObject::GetComponentInChildren(bool includeInactive) const {
    if (!includeInactive && !active_in_hierarchy_) {
        return nullptr;
    }
    if (T* t = GetComponent<T>()) {
        return t;
    }
    for (GameObject* child : children_) {
        if (T* t = child->GetComponentInChildren<T>(includeInactive)) {
            return t;
        }
    }
    return nullptr;
}

}  // namespace engine
