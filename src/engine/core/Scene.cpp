#include "engine/core/Scene.h"

#include <algorithm>

#include "engine/log/Log.h"

namespace engine {

Scene::Scene() = default;

Scene::~Scene() {
    // Every root goes, persistent or not: the scene itself is ending.
    while (!roots_.empty()) {
        DestroyImmediate(*roots_.back());
    }
}

GameObject& Scene::CreateGameObject(std::string name, GameObject* parent, bool active) {
    std::unique_ptr<GameObject> owned(new GameObject(*this, std::move(name)));
    GameObject& object = *owned;
    object.active_self_ = active;
    objects_.emplace(object.Id(), std::move(owned));
    object.parent_ = parent;
    if (parent) {
        parent->children_.push_back(&object);
    } else {
        roots_.push_back(&object);
    }
    object.RefreshActive();
    return object;
}

void Scene::SetActive(std::span<GameObject* const> objects, bool active) {
    for (GameObject* o : objects) {
        o->active_self_ = active;
    }
    GameObject::RefreshActive(objects);
}

void Scene::Track(Component& component) {
    unstarted_.push_back(&component);
    if (component.WantsUpdate()) {
        behaviours_.push_back(&component);
    }
}

void Scene::Untrack(Component& component) {
    // Nulled, not erased: compacted after the frame's destroys, never during a pass.
    for (auto* list : {&behaviours_, &unstarted_}) {
        auto it = std::find(list->begin(), list->end(), &component);
        if (it != list->end()) {
            *it = nullptr;
        }
    }
}

void Scene::Destroy(GameObject& object) {
    if (!object.destroying_) {
        pending_destroy_.push_back(object.Id());
    }
}

void Scene::Destroy(Component& component) {
    if (dynamic_cast<Transform*>(&component)) {
        Log::Error("Destroying the Transform of '" + component.DisplayName() +
                   "' is not permitted; destroy the object instead.");
        return;
    }
    if (!component.destroying_) {
        pending_destroy_.push_back(component.Id());
    }
}

void Scene::MarkPersistent(GameObject& object) {
    GameObject* root = &object;
    while (root->parent_) {
        root = root->parent_;
    }
    root->persistent_ = true;
}

void Scene::UnloadAll() {
    std::vector<GameObject*> doomed;
    for (GameObject* root : roots_) {
        if (!root->persistent_) {
            doomed.push_back(root);
        }
    }
    for (GameObject* root : doomed) {
        DestroyImmediate(*root);
    }
}

void Scene::DetachFromParent(GameObject& object) {
    auto& siblings = object.parent_ ? object.parent_->children_ : roots_;
    siblings.erase(std::remove(siblings.begin(), siblings.end(), &object), siblings.end());
    object.parent_ = nullptr;
}

namespace {

void MarkDestroying(GameObject& object, std::vector<GameObject*>& order) {
    order.push_back(&object);
    for (GameObject* child : object.children()) {
        MarkDestroying(*child, order);
    }
}

}  // namespace

void Scene::DestroyImmediate(GameObject& object) {
    if (object.destroying_) {
        return;  // already going: a hook of that destruction asked again
    }
    std::vector<GameObject*> subtree;
    MarkDestroying(object, subtree);
    for (GameObject* o : subtree) {
        o->destroying_ = true;
    }
    DestroyTree(object, subtree);
}

void Scene::DestroyTree(GameObject& object, const std::vector<GameObject*>& subtree) {
    // Disable everything first, then OnDestroy, so destroy hooks still see their peers.
    for (GameObject* o : subtree) {
        for (size_t i = 0; i < o->components_.size(); ++i) {
            Component& c = *o->components_[i];
            tasks_.StopAll(c.Id());
            if (c.enable_sent_) {
                c.enable_sent_ = false;
                c.OnDisable();
            }
        }
        o->active_in_hierarchy_ = false;
    }
    for (GameObject* o : subtree) {
        for (size_t i = 0; i < o->components_.size(); ++i) {
            Component& c = *o->components_[i];
            c.destroying_ = true;
            tasks_.StopAll(c.Id());  // OnDestroy hooks of peers may have started some
            if (c.awoken_) {
                c.OnDestroy();
            }
            Untrack(c);
        }
    }
    DetachFromParent(object);
    // Children first, so no object outlives its parent even for a moment.
    for (auto it = subtree.rbegin(); it != subtree.rend(); ++it) {
        GameObject* o = *it;
        o->children_.clear();
        for (auto& c : o->components_) {
            tasks_.StopAll(c->Id());
        }
        o->Retire();
        objects_.erase(o->Id());
    }
}

void Scene::DestroyImmediate(Component& component) {
    if (dynamic_cast<Transform*>(&component)) {
        Destroy(component);  // logs the refusal
        return;
    }
    if (component.destroying_) {
        return;
    }
    GameObject& owner = component.gameObject();
    component.destroying_ = true;
    tasks_.StopAll(component.Id());
    if (component.enable_sent_) {
        component.enable_sent_ = false;
        component.OnDisable();
    }
    if (component.awoken_) {
        component.awoken_ = false;
        component.OnDestroy();
    }
    Untrack(component);
    auto& list = owner.components_;
    auto it = std::find_if(list.begin(), list.end(), [&](const std::unique_ptr<Component>& c) {
        return c.get() == &component;
    });
    if (it != list.end()) {
        std::unique_ptr<Component> gone = std::move(*it);
        list.erase(it);
        gone->Retire();
    }
}

void Scene::ProcessDestroys() {
    // Destroy hooks may ask for more destruction; those go in the same pass.
    for (size_t i = 0; i < pending_destroy_.size(); ++i) {
        Object* target = ObjectTable::Resolve(pending_destroy_[i]);
        if (auto* object = dynamic_cast<GameObject*>(target)) {
            if (!object->destroying_) {
                DestroyImmediate(*object);
            }
        } else if (auto* component = dynamic_cast<Component*>(target)) {
            if (!component->destroying_) {
                DestroyImmediate(*component);
            }
        }
    }
    pending_destroy_.clear();
    behaviours_.erase(std::remove(behaviours_.begin(), behaviours_.end(), nullptr),
                      behaviours_.end());
    unstarted_.erase(std::remove(unstarted_.begin(), unstarted_.end(), nullptr), unstarted_.end());
}

template <class Hook>
void Scene::ForEachRunning(Hook hook, bool requireStarted) {
    // By index: hooks may add components (appended, and not started yet).
    for (size_t i = 0; i < behaviours_.size(); ++i) {
        Component* c = behaviours_[i];
        if (c && (!requireStarted || c->started_) && c->IsActiveAndEnabled()) {
            hook(*c);
        }
    }
}

void Scene::RunFixedUpdate() {
    ForEachRunning([](Component& c) { c.FixedUpdate(); }, true);
}

void Scene::RunStart() {
    // Only components not started yet are visited; one that is inactive or disabled
    // stays in the list until it first runs. By index: Start may add components.
    for (size_t i = 0; i < unstarted_.size(); ++i) {
        Component* c = unstarted_[i];
        if (c && !c->started_ && c->IsActiveAndEnabled()) {
            unstarted_[i] = nullptr;
            c->started_ = true;
            c->Start();
        }
    }
    unstarted_.erase(std::remove(unstarted_.begin(), unstarted_.end(), nullptr), unstarted_.end());
}

void Scene::RunUpdate() {
    ForEachRunning([](Component& c) { c.Update(); }, true);
}

void Scene::RunLateUpdate() {
    ForEachRunning([](Component& c) { c.LateUpdate(); }, true);
}

template <class Match>
GameObject* Scene::FirstActive(Match match, bool rootsOnly) const {
    // Depth first in hierarchy order; inactive subtrees are skipped whole.
    std::vector<GameObject*> stack(roots_.rbegin(), roots_.rend());
    while (!stack.empty()) {
        GameObject* o = stack.back();
        stack.pop_back();
        if (!o->activeInHierarchy()) {
            continue;
        }
        if (GameObject* found = match(*o)) {
            return found;
        }
        if (!rootsOnly) {
            stack.insert(stack.end(), o->children().rbegin(), o->children().rend());
        }
    }
    return nullptr;
}

GameObject* Scene::FindWithTag(std::string_view tag) const {
    return FirstActive([tag](GameObject& o) { return o.tag() == tag ? &o : nullptr; }, false);
}

GameObject* Scene::Find(std::string_view path) const {
    bool from_top = !path.empty() && path.front() == '/';
    if (from_top) {
        path.remove_prefix(1);
    }
    size_t slash = path.find('/');
    std::string_view first = path.substr(0, slash);
    std::string_view rest =
        slash == std::string_view::npos ? std::string_view{} : path.substr(slash + 1);
    if (first.empty()) {
        return nullptr;
    }
    return FirstActive(
        [first, rest](GameObject& o) -> GameObject* {
            if (o.name() != first) {
                return nullptr;
            }
            Transform* found = rest.empty() ? &o.transform() : o.transform().Find(rest);
            return found && found->gameObject().activeInHierarchy() ? &found->gameObject()
                                                                    : nullptr;
        },
        from_top);
}

}  // namespace engine
