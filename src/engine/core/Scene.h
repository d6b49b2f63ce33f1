#pragma once
// Owns every object and component of the running game, runs their lifecycle hooks in
// the frame phases the engine calls, and carries out destruction: Destroy at the end of
// the frame, DestroyImmediate at once.

#include <cstddef>
#include <memory>
#include <span>
#include <string>
#include <string_view>
#include <typeindex>
#include <unordered_map>
#include <vector>

#include "engine/core/GameObject.h"
#include "engine/task/TaskScheduler.h"
#include "engine/time/Time.h"

namespace engine {

class Scene {
public:
    Scene();
    ~Scene();
    Scene(const Scene&) = delete;
    Scene& operator=(const Scene&) = delete;

    // A new active object under `parent` (a root when null), with its Transform.
    // Created as inactive when `active` is false (templates are kept that way).
    GameObject& CreateGameObject(std::string name, GameObject* parent = nullptr,
                                 bool active = true);

    // Sets the own active flag of several objects, then sends the hooks as one
    // activation: every object that becomes active is so before any Awake or OnEnable
    // runs. Loading and copying trees activate this way.
    void SetActive(std::span<GameObject* const> objects, bool active);

    // Destruction at the end of this frame; the object still counts as a child until then.
    void Destroy(GameObject& object);
    void Destroy(Component& component);
    void DestroyImmediate(GameObject& object);
    void DestroyImmediate(Component& component);

    // Marks an object to survive UnloadAll (the engine's "don't destroy on load").
    void MarkPersistent(GameObject& object);
    // Destroys every root that is not persistent, as loading a new scene does.
    void UnloadAll();

    const std::vector<GameObject*>& roots() const { return roots_; }
    // "A/B": an active object named A (anywhere; at the top only with a leading "/")
    // with an active descendant path B. Inactive objects are not found.
    GameObject* Find(std::string_view path) const;
    GameObject* FindWithTag(std::string_view tag) const;
    size_t ObjectCount() const { return object_count_; }

    // Engine subsystems that components find through their scene (the UI system, the
    // audio system, the physics world, the animation system), one per type. The provider outlives
    // its use or withdraws with null.
    template <class T>
    void Provide(T* service) {
        services_[typeid(T)] = service;
    }
    template <class T>
    T* Service() const {
        auto it = services_.find(typeid(T));
        return it == services_.end() ? nullptr : static_cast<T*>(it->second);
    }

    // Room an operation on the scene keeps between calls (the work lists of a copy), so
    // that once warm it allocates nothing for its own bookkeeping; made and read by that
    // operation alone.
    struct Scratch {
        virtual ~Scratch() = default;
    };
    std::unique_ptr<Scratch>& copyScratch() { return copy_scratch_; }

    TaskScheduler& tasks() { return tasks_; }
    // The frame timing the engine keeps; what components read as Time.
    Time& time() { return time_; }
    const Time& time() const { return time_; }

    // Frame phases, in the order the engine calls them.
    void RunFixedUpdate();
    void RunStart();
    void RunUpdate();
    void RunLateUpdate();
    void ProcessDestroys();

private:
    friend class GameObject;
    friend class Component;
    friend class Transform;

    // The per-frame lists hold only active and enabled components, so inactive ones
    // (templates above all) cost a frame nothing. Each list holds a component at the
    // slot it records: taking it out is O(1), the slot nulled and the list compacted
    // after the frame's destroys, never during a pass.
    void Listen(Component& component);    // it became active and enabled
    void Unlisten(Component& component);  // it stopped being so, or is destroyed
    static void ClearSlot(std::vector<Component*>& list, uint32_t& slot);
    void DetachFromParent(GameObject& object);
    // Destroys are batched: objects leave their parents' lists and are freed together
    // when the outermost destroy ends, so destroying N siblings costs O(N), not O(N^2).
    void DestroyTree(GameObject& object);
    void AppendSubtree(GameObject& object);
    void FinishDestroys();
    static void EraseDestroyed(std::vector<GameObject*>& list);
    void CompactBehaviours();
    // Runs one frame pass in list order, each stretch of one type by that type's runner.
    void RunPass(FramePasses::Pass pass);
    template <class Match>
    GameObject* FirstActive(Match match, bool rootsOnly) const;

    // Owned objects, each built and destroyed in place at the slot it records, in chunks
    // of storage that never move: a destroy batch hands the C library nothing for them,
    // and objects made together sit together. Null: a free slot.
    struct alignas(64) ObjectStorage {  // a whole number of cache lines
        std::byte bytes[sizeof(GameObject)];
    };
    static constexpr size_t kObjectsPerChunk = 256;
    std::vector<std::unique_ptr<ObjectStorage[]>> object_chunks_;
    std::vector<GameObject*> objects_;
    std::vector<size_t> free_object_slots_;
    // The emptied lists of destroyed objects, whose room new objects take over.
    std::vector<GameObject::ComponentList> spare_component_lists_;
    std::vector<std::vector<GameObject*>> spare_child_lists_;
    size_t object_count_ = 0;
    std::vector<GameObject*> roots_;
    // The walk of FirstActive, kept so a lookup allocates nothing once warm.
    mutable std::vector<GameObject*> find_stack_;
    mutable bool finding_ = false;
    std::vector<ObjectId> active_changes_;  // GameObject::RefreshActive's kept list
    // Per pass: the active and enabled components with that hook, in the order they were
    // enabled; null = gone.
    std::vector<Component*> behaviours_[FramePasses::kCount];
    bool behaviours_holes_ = false;
    std::vector<Component*> start_queue_;  // enabled since the last Start pass; null = gone
    struct PendingDestroy {
        ObjectId id;
        bool isObject;  // a GameObject, else a component: no cast needed to tell
    };
    std::vector<PendingDestroy> pending_destroy_;
    int destroy_depth_ = 0;                   // destroys under way (hooks may destroy more)
    std::vector<GameObject*> doomed_;         // destroyed, in tree order, not freed yet
    std::vector<GameObject*> dirty_parents_;  // lists that still hold destroyed children
    bool roots_dirty_ = false;
    std::unique_ptr<Scratch> copy_scratch_;
    TaskScheduler tasks_;
    Time time_;
    std::unordered_map<std::type_index, void*> services_;
};

}  // namespace engine
