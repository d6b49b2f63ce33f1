#include "engine/core/Scene.h"

#include <algorithm>
#include <new>

#include "engine/core/Prefetch.h"
#include "engine/log/Log.h"

namespace engine {
namespace {

// A pass over a destroy batch meets objects that left the cache since they were last
// touched. It loads them a few steps ahead, in stages, each needing the one before: the
// object, then the list of its components, then the components.
constexpr size_t kAhead = 8;

void WarmObject(const GameObject& o) {
    PrefetchBytes(&o, sizeof(GameObject));
}
void WarmComponentList(const GameObject& o) {
    Prefetch(o.components().data());
}
void WarmComponents(const GameObject& o) {
    for (const auto& c : o.components()) {
        PrefetchBytes(c.get(), 2 * 64);
    }
}

// Loads ahead of step i of n; `at(j)` gives the object at step j, or null.
template <class At>
void WarmAhead(size_t i, size_t n, At at) {
    if (i + 3 * kAhead < n) {
        if (const GameObject* o = at(i + 3 * kAhead)) {
            WarmObject(*o);
        }
    }
    if (i + 2 * kAhead < n) {
        if (const GameObject* o = at(i + 2 * kAhead)) {
            WarmComponentList(*o);
        }
    }
    if (i + kAhead < n) {
        if (const GameObject* o = at(i + kAhead)) {
            WarmComponents(*o);
        }
    }
}

}  // namespace

Scene::Scene() = default;

Scene::~Scene() {
    // Every root goes, persistent or not: the scene itself is ending. Last first, and
    // again for roots that destroy hooks made.
    while (!roots_.empty()) {
        std::vector<GameObject*> all(roots_);
        ++destroy_depth_;
        for (auto it = all.rbegin(); it != all.rend(); ++it) {
            if (!(*it)->destroying_) {
                DestroyTree(**it);
            }
        }
        --destroy_depth_;
        FinishDestroys();
    }
    for (GameObject* o : objects_) {
        if (o) {
            o->~GameObject();  // not in the hierarchy (none should be)
        }
    }
}

GameObject& Scene::CreateGameObject(std::string name, GameObject* parent, bool active) {
    // A slot of our own, not the object table's: that one is free again as soon as an
    // object is destroyed, while its memory lives on until its destroy batch ends.
    size_t slot = objects_.size();
    if (!free_object_slots_.empty()) {
        slot = free_object_slots_.back();
        free_object_slots_.pop_back();
    } else {
        if (slot % kObjectsPerChunk == 0) {
#if defined(__cpp_lib_smart_ptr_for_overwrite)
            object_chunks_.push_back(
                std::make_unique_for_overwrite<ObjectStorage[]>(kObjectsPerChunk));
#else
            // Older standard libraries: the same uninitialised storage by hand.
            object_chunks_.push_back(
                std::unique_ptr<ObjectStorage[]>(new ObjectStorage[kObjectsPerChunk]));
#endif
        }
        objects_.push_back(nullptr);
        // What a destroy batch fills grows with the objects, not in the batch, where
        // growing copies it while the scene is out of cache.
        free_object_slots_.reserve(objects_.capacity());
        spare_component_lists_.reserve(objects_.capacity());
        spare_child_lists_.reserve(objects_.capacity());
        doomed_.reserve(objects_.capacity());
        pending_destroy_.reserve(objects_.capacity());
    }
    void* storage = object_chunks_[slot / kObjectsPerChunk][slot % kObjectsPerChunk].bytes;
    GameObject::ComponentList components;
    if (!spare_component_lists_.empty()) {
        components = std::move(spare_component_lists_.back());
        spare_component_lists_.pop_back();
    }
    std::vector<GameObject*> children;
    if (!spare_child_lists_.empty()) {
        children = std::move(spare_child_lists_.back());
        spare_child_lists_.pop_back();
    }
    GameObject* made = nullptr;
    try {
        made = new (storage)
            GameObject(*this, std::move(name), std::move(components), std::move(children));
    } catch (...) {
        free_object_slots_.push_back(slot);
        throw;
    }
    GameObject& object = *made;
    object.active_self_ = active;
    object.scene_slot_ = slot;
    objects_[slot] = made;
    ++object_count_;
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

void Scene::Listen(Component& component) {
    if (component.WantsUpdate()) {
        for (int pass = 0; pass < FramePasses::kCount; ++pass) {
            uint32_t& slot = component.frame_slot_[pass];
            if (component.passes_->run[pass] && slot == Component::kNoSlot) {
                slot = static_cast<uint32_t>(behaviours_[pass].size());
                behaviours_[pass].push_back(&component);
            }
        }
    }
    if (!component.started_ && component.start_slot_ == Component::kNoSlot) {
        component.start_slot_ = static_cast<uint32_t>(start_queue_.size());
        start_queue_.push_back(&component);
    }
}

// Nulls the component's slot; trailing holes go at once, so a list that only grows and
// shrinks at its end (copies made and destroyed between frames) stays small.
void Scene::ClearSlot(std::vector<Component*>& list, uint32_t& slot) {
    if (slot == Component::kNoSlot) {
        return;
    }
    list[slot] = nullptr;
    slot = Component::kNoSlot;
    while (!list.empty() && list.back() == nullptr) {
        list.pop_back();
    }
}

void Scene::Unlisten(Component& component) {
    for (int pass = 0; pass < FramePasses::kCount; ++pass) {
        uint32_t& slot = component.frame_slot_[pass];
        if (slot != Component::kNoSlot && slot + 1 < behaviours_[pass].size()) {
            behaviours_holes_ = true;
        }
        ClearSlot(behaviours_[pass], slot);
    }
    ClearSlot(start_queue_, component.start_slot_);
}

void Scene::CompactBehaviours() {
    for (int pass = 0; pass < FramePasses::kCount; ++pass) {
        std::vector<Component*>& list = behaviours_[pass];
        size_t kept = 0;
        for (Component* c : list) {
            if (c) {
                c->frame_slot_[pass] = static_cast<uint32_t>(kept);
                list[kept++] = c;
            }
        }
        list.resize(kept);
    }
    behaviours_holes_ = false;
}

void Scene::Destroy(GameObject& object) {
    if (!object.destroying_) {
        pending_destroy_.push_back({object.Id(), true});
    }
}

void Scene::Destroy(Component& component) {
    if (dynamic_cast<Transform*>(&component)) {
        Log::Error("Destroying the Transform of '" + component.DisplayName() +
                   "' is not permitted; destroy the object instead.");
        return;
    }
    if (!component.destroying_) {
        pending_destroy_.push_back({component.Id(), false});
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
    ++destroy_depth_;
    for (GameObject* root : doomed) {
        if (!root->destroying_) {
            DestroyTree(*root);
        }
    }
    if (--destroy_depth_ == 0) {
        FinishDestroys();
    }
}

void Scene::DetachFromParent(GameObject& object) {
    auto& siblings = object.parent_ ? object.parent_->children_ : roots_;
    siblings.erase(std::remove(siblings.begin(), siblings.end(), &object), siblings.end());
    object.parent_ = nullptr;
}

void Scene::DestroyImmediate(GameObject& object) {
    if (object.destroying_) {
        return;  // already going: a hook of that destruction asked again
    }
    ++destroy_depth_;
    DestroyTree(object);
    if (--destroy_depth_ == 0) {
        FinishDestroys();
    }
}

void Scene::AppendSubtree(GameObject& object) {
    object.destroying_ = true;
    doomed_.push_back(&object);
    for (GameObject* child : object.children_) {
        if (!child->destroying_) {  // one destroyed earlier in this batch is there already
            AppendSubtree(*child);
        }
    }
}

void Scene::DestroyTree(GameObject& object) {
    // This tree's objects are doomed_[first, last); hooks below may append more trees.
    const size_t first = doomed_.size();
    AppendSubtree(object);
    const size_t last = doomed_.size();
    // The list it leaves, compacted when the batch ends (noted now, while it is at hand).
    if (GameObject* parent = object.parent_) {
        if (!parent->destroying_ && !parent->children_dirty_) {
            parent->children_dirty_ = true;
            dirty_parents_.push_back(parent);
        }
    } else {
        roots_dirty_ = true;
    }
    // Disable everything first, then OnDestroy, so destroy hooks still see their peers.
    for (size_t i = first; i < last; ++i) {
        GameObject* o = doomed_[i];
        for (size_t k = 0; k < o->components_.size(); ++k) {
            Component& c = *o->components_[k];
            c.StopOwnTasks();
            if (c.enable_sent_) {
                c.SendOnDisable();
            }
        }
        o->active_in_hierarchy_ = false;
    }
    for (size_t i = first; i < last; ++i) {
        GameObject* o = doomed_[i];
        for (size_t k = 0; k < o->components_.size(); ++k) {
            Component& c = *o->components_[k];
            c.destroying_ = true;
            c.StopOwnTasks();  // OnDisable hooks of peers may have started some
            if (c.awoken_) {
                c.OnDestroy();
            }
            Unlisten(c);
        }
    }
    // Handles go stale now; the memory goes when the batch ends.
    for (size_t i = last; i-- > first;) {
        GameObject* o = doomed_[i];
        // No task can start on them now: StartTask refuses a component being destroyed.
        for (auto& c : o->components_) {
            c->Retire();
        }
        o->Retire();
    }
}

void Scene::FinishDestroys() {
    if (doomed_.empty()) {
        return;
    }
    // Each list that holds a destroyed object loses them all in one pass. (A parent
    // destroyed after its child, in the same batch, goes whole.)
    for (GameObject* parent : dirty_parents_) {
        if (!parent->destroying_) {
            EraseDestroyed(parent->children_);
        }
        parent->children_dirty_ = false;
    }
    dirty_parents_.clear();
    if (roots_dirty_) {
        EraseDestroyed(roots_);
        roots_dirty_ = false;
    }
    // Last destroyed first: within a tree, children before their parent. The batch is
    // moved aside first: a destructor may start a destroy of its own, a new batch.
    std::vector<GameObject*> batch;
    batch.swap(doomed_);
    const size_t n = batch.size();
    auto backwards = [&batch, n](size_t j) { return batch[n - 1 - j]; };
    for (size_t j = 0; j < n; ++j) {
        WarmAhead(j, n, backwards);
        GameObject* o = backwards(j);
        o->children_.clear();
        o->parent_ = nullptr;
        // Out of the table first; its slot is free only once it is gone: its destructor
        // may create objects (and grow the table).
        const size_t slot = o->scene_slot_;
        objects_[slot] = nullptr;
        GameObject::ComponentList components;
        std::vector<GameObject*> children;
        o->ReleaseLists(components, children);
        o->~GameObject();
        // Kept for the objects made next; lists that never held room are not worth it.
        if (components.capacity() > 0) {
            spare_component_lists_.push_back(std::move(components));
        }
        if (children.capacity() > 0) {
            spare_child_lists_.push_back(std::move(children));
        }
        free_object_slots_.push_back(slot);
        --object_count_;
    }
    if (doomed_.empty()) {
        batch.clear();
        doomed_.swap(batch);  // keeps its capacity for the next batch
    }
}

void Scene::EraseDestroyed(std::vector<GameObject*>& list) {
    size_t kept = 0;
    for (size_t i = 0; i < list.size(); ++i) {
        if (i + kAhead < list.size()) {
            Prefetch(&list[i + kAhead]->destroying_);
        }
        GameObject* o = list[i];
        if (!o->destroying_) {
            list[kept++] = o;
        }
    }
    list.resize(kept);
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
    component.StopOwnTasks();
    if (component.enable_sent_) {
        component.SendOnDisable();
    }
    if (component.awoken_) {
        component.awoken_ = false;
        component.OnDestroy();
    }
    Unlisten(component);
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
    ++destroy_depth_;
    auto objectAt = [this](size_t j) -> const GameObject* {
        const PendingDestroy& p = pending_destroy_[j];
        return p.isObject ? static_cast<const GameObject*>(ObjectTable::Resolve(p.id)) : nullptr;
    };
    for (size_t i = 0; i < pending_destroy_.size(); ++i) {
        // Looked up ahead in the table, then loaded ahead; only live objects are read.
        if (i + 4 * kAhead < pending_destroy_.size()) {
            ObjectTable::Prefetch(pending_destroy_[i + 4 * kAhead].id);
        }
        WarmAhead(i, pending_destroy_.size(), objectAt);
        const PendingDestroy pending = pending_destroy_[i];
        Object* target = ObjectTable::Resolve(pending.id);
        if (!target) {
            continue;  // gone already (with its object, or destroyed at once)
        }
        if (pending.isObject) {
            DestroyImmediate(*static_cast<GameObject*>(target));
        } else {
            DestroyImmediate(*static_cast<Component*>(target));
        }
    }
    pending_destroy_.clear();
    if (--destroy_depth_ == 0) {
        FinishDestroys();
    }
    if (behaviours_holes_) {
        CompactBehaviours();
    }
}

void Scene::RunPass(FramePasses::Pass pass) {
    // By index: hooks may add components (appended, and not started yet) or take some
    // out. Each runner goes on while the components are of its type.
    std::vector<Component*>& list = behaviours_[pass];
    for (size_t i = 0; i < list.size();) {
        if (Component* c = list[i]) {
            i = c->passes_->run[pass](list, i);
        } else {
            ++i;
        }
    }
}

void Scene::RunFixedUpdate() {
    RunPass(FramePasses::kFixedUpdate);
}

void Scene::RunStart() {
    // Only components enabled since the last pass are visited; one disabled or
    // deactivated again meanwhile is queued anew by its next OnEnable. By index: Start
    // may enable or add components, which start in this same pass. A visited entry stays
    // in place (only its slot is forgotten) until the pass ends, so a removal, which
    // drops trailing holes, never shrinks the queue under the cursor.
    for (size_t i = 0; i < start_queue_.size(); ++i) {
        Component* c = start_queue_[i];
        if (!c) {
            continue;
        }
        c->start_slot_ = Component::kNoSlot;
        if (!c->started_ && c->IsActiveAndEnabled()) {
            c->started_ = true;
            c->running_ = c->enable_sent_;
            c->Start();
        }
    }
    start_queue_.clear();
}

void Scene::RunUpdate() {
    RunPass(FramePasses::kUpdate);
}

void Scene::RunLateUpdate() {
    RunPass(FramePasses::kLateUpdate);
}

template <class Match>
GameObject* Scene::FirstActive(Match match, bool rootsOnly) const {
    // Depth first in hierarchy order; inactive subtrees are skipped whole. A lookup made
    // from inside `match` walks on a stack of its own.
    std::vector<GameObject*> own;
    std::vector<GameObject*>& stack = finding_ ? own : find_stack_;
    const bool outer = !finding_;
    finding_ = true;
    struct Done {
        bool& finding;
        bool outer;
        ~Done() {
            if (outer) {
                finding = false;
            }
        }
    } done{finding_, outer};
    stack.assign(roots_.rbegin(), roots_.rend());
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
