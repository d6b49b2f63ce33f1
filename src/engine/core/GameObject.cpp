#include "engine/core/GameObject.h"

#include "engine/core/Scene.h"

namespace engine {

GameObject::GameObject(Scene& scene, std::string name, ComponentList components,
                       std::vector<GameObject*> children)
    : scene_(&scene),
      children_(std::move(children)),
      components_(std::move(components)),
      name_(std::move(name)) {
    children_.clear();
    components_.clear();
    // The Transform lives inside the object (one allocation less for each object made);
    // the list holds it like any other component but never deletes it (see below).
    own_transform_.game_object_ = this;
    transform_ = &own_transform_;
    // Most objects have a few components: the list is made once, not grown for each.
    // Reserved first, so that nothing can throw while the list holds the member.
    if (components_.capacity() < kUsualComponents) {
        components_.reserve(kUsualComponents);
    }
    components_.emplace_back(&own_transform_);
}

GameObject::~GameObject() {
    for (auto& c : components_) {
        c->Retire();
    }
    // The Transform is a member, first in the list: nothing can take it out (a Transform
    // cannot be destroyed on its own), and it is not the list's to delete.
    if (!components_.empty() && components_.front().get() == &own_transform_) {
        (void)components_.front().release();
    }
}

void GameObject::ReleaseLists(ComponentList& components, std::vector<GameObject*>& children) {
    for (auto& c : components_) {
        c->Retire();
    }
    if (!components_.empty() && components_.front().get() == &own_transform_) {
        (void)components_.front().release();
    }
    components_.clear();  // front to back, as the list's own destructor goes
    children_.clear();
    components = std::move(components_);
    children = std::move(children_);
    components_.clear();  // moved from: empty, stated
    children_.clear();
}

void GameObject::Attach(std::unique_ptr<Component> component) {
    Component& c = *component;
    c.game_object_ = this;
    components_.push_back(std::move(component));
    if (active_in_hierarchy_ && !destroying_) {
        c.awoken_ = true;
        c.Awake();
        if (c.enabled_ && !c.enable_sent_ && !c.destroying_) {
            c.SendOnEnable();
        }
    }
}

Component* GameObject::GetComponent(std::string_view typeName) const {
    for (const auto& c : components_) {
        if (!c->destroying_ && typeName == c->TypeName()) {
            return c.get();
        }
    }
    return nullptr;
}

void GameObject::SetActive(bool active) {
    if (active_self_ == active) {
        return;
    }
    active_self_ = active;
    RefreshActive();
}

void GameObject::SetParentInternal(GameObject* parent) {
    if (destroying_) {
        return;  // going: it leaves its parent's list with the rest of its destroy
    }
    scene_->DetachFromParent(*this);
    parent_ = parent;
    if (parent) {
        parent->children_.push_back(this);
    } else {
        scene_->roots_.push_back(this);
    }
    RefreshActive();
}

bool GameObject::ComputeActive() const {
    return active_self_ && !destroying_ && (!parent_ || parent_->active_in_hierarchy_);
}

void GameObject::RefreshActive() {
    if (children_.empty()) {  // the common case, a new object: no list to build
        bool now = ComputeActive();
        if (now != active_in_hierarchy_) {
            active_in_hierarchy_ = now;
            SendActiveHooks();
        }
        return;
    }
    GameObject* self = this;
    RefreshActive(std::span<GameObject* const>(&self, 1));
}

void GameObject::RefreshActive(std::span<GameObject* const> tops) {
    if (tops.empty()) {
        return;
    }
    // The ids go on the scene's kept list, used as a stack: a hook may switch other
    // objects on or off meanwhile.
    std::vector<ObjectId>& changed = tops.front()->scene_->active_changes_;
    const size_t base = changed.size();
    for (GameObject* top : tops) {
        top->UpdateActiveFlags(changed);
    }
    const size_t end = changed.size();
    // By id: a hook may destroy objects further down the list.
    for (size_t i = base; i < end; ++i) {
        if (auto* o = static_cast<GameObject*>(ObjectTable::Resolve(changed[i]));
            o && !o->destroying_) {
            o->SendActiveHooks();
        }
    }
    changed.resize(base);
}

void GameObject::UpdateActiveFlags(std::vector<ObjectId>& changed) {
    bool now = ComputeActive();
    if (now != active_in_hierarchy_) {
        active_in_hierarchy_ = now;
        changed.push_back(Id());
    }
    for (GameObject* child : children_) {
        child->UpdateActiveFlags(changed);
    }
}

bool GameObject::SendActiveHooks() {
    const ObjectId self = Id();
    auto alive = [&] { return ObjectTable::Resolve(self) == this; };
    // By index: a hook may add components to this object (they wake as they are added).
    for (size_t i = 0; i < components_.size(); ++i) {
        Component* c = components_[i].get();
        if (c->destroying_) {
            continue;
        }
        // The flag is read again before each hook: an earlier hook may have changed it.
        if (active_in_hierarchy_) {
            if (!c->awoken_) {
                const ObjectId cid = c->Id();
                c->awoken_ = true;
                c->Awake();
                if (!alive()) {
                    return false;
                }
                if (ObjectTable::Resolve(cid) != c) {
                    --i;  // it destroyed itself; the next one moved into its place
                    continue;
                }
            }
            if (c->enabled_ && !c->enable_sent_ && !c->destroying_ && active_in_hierarchy_) {
                c->SendOnEnable();
                if (!alive()) {
                    return false;
                }
            }
        } else {
            c->StopOwnTasks();
            if (c->enable_sent_) {
                c->SendOnDisable();
                if (!alive()) {
                    return false;
                }
            }
        }
    }
    return true;
}

}  // namespace engine
