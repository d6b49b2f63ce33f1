#include "engine/core/GameObject.h"

#include "engine/core/Scene.h"

namespace engine {

GameObject::GameObject(Scene& scene, std::string name) : scene_(&scene), name_(std::move(name)) {
    auto transform = std::make_unique<Transform>();
    transform->game_object_ = this;
    transform_ = transform.get();
    components_.push_back(std::move(transform));
}

GameObject::~GameObject() {
    for (auto& c : components_) {
        c->Retire();
    }
}

void GameObject::Attach(std::unique_ptr<Component> component) {
    Component& c = *component;
    c.game_object_ = this;
    components_.push_back(std::move(component));
    scene_->Track(c);
    if (active_in_hierarchy_ && !destroying_) {
        c.awoken_ = true;
        c.Awake();
        if (c.enabled_ && !c.enable_sent_ && !c.destroying_) {
            c.enable_sent_ = true;
            c.OnEnable();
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
    scene_->DetachFromParent(*this);
    parent_ = parent;
    if (parent) {
        parent->children_.push_back(this);
    } else {
        scene_->roots_.push_back(this);
    }
    RefreshActive();
}

void GameObject::RefreshActive() {
    bool now = active_self_ && !destroying_ && (!parent_ || parent_->active_in_hierarchy_);
    if (now != active_in_hierarchy_) {
        active_in_hierarchy_ = now;
        // By index: a hook may add components to this object.
        for (size_t i = 0; i < components_.size(); ++i) {
            Component& c = *components_[i];
            if (c.destroying_) {
                continue;
            }
            if (now) {
                if (!c.awoken_) {
                    c.awoken_ = true;
                    c.Awake();
                }
                if (c.enabled_ && !c.enable_sent_ && active_in_hierarchy_) {
                    c.enable_sent_ = true;
                    c.OnEnable();
                }
            } else {
                scene_->tasks().StopAll(c.Id());
                if (c.enable_sent_) {
                    c.enable_sent_ = false;
                    c.OnDisable();
                }
            }
        }
    }
    // A copy: hooks may reparent or create children.
    std::vector<GameObject*> children = children_;
    for (GameObject* child : children) {
        if (child->parent_ == this) {
            child->RefreshActive();
        }
    }
}

}  // namespace engine
