#pragma once
// Base of all components. The scene calls the lifecycle hooks only on components that
// are enabled and whose object is active in the hierarchy:
//   Awake once, when the object is first active (even if the component is disabled);
//   OnEnable each time it becomes active and enabled, OnDisable when it stops being so;
//   Start once, before its first Update; OnDestroy when destroyed after having woken.

#include <cstddef>
#include <cstdint>
#include <string>
#include <type_traits>
#include <typeinfo>
#include <vector>

#include "engine/core/Object.h"
#include "engine/task/Task.h"
#include "engine/task/TaskScheduler.h"

namespace engine {

class GameObject;
class Transform;
class Scene;
class Component;

// How the scene's frame passes reach one type of component. Each entry runs the pass
// over a stretch of the pass's list from `at` while the components there are of that
// type, and returns where it stopped; null: the type has no such hook, so its components
// are not in that pass's list at all.
struct FramePasses {
    enum Pass { kFixedUpdate, kUpdate, kLateUpdate, kCount };
    using Run = size_t (*)(std::vector<Component*>& list, size_t at);
    Run run[kCount] = {};
};

class Component : public Object {
public:
    ~Component() override = default;

    GameObject& gameObject() const { return *game_object_; }
    Transform& transform() const;
    Scene& scene() const;

    bool enabled() const { return enabled_; }
    void SetEnabled(bool enabled);
    // Enabled and on an object active in the hierarchy.
    bool IsActiveAndEnabled() const;

    const std::string& DisplayName() const override;

    // Resumable tasks owned by this component; they stop when it is destroyed or its
    // object deactivated (not when only the component is disabled).
    TaskId StartTask(Task task);
    void StopTask(TaskId id);
    void StopAllTasks();

    virtual void Awake() {}
    virtual void OnEnable() {}
    virtual void Start() {}
    virtual void Update() {}
    virtual void FixedUpdate() {}
    virtual void LateUpdate() {}
    virtual void OnDisable() {}
    virtual void OnDestroy() {}
    // The application was paused or resumed, or gained or lost focus (ApplicationEvents).
    virtual void OnApplicationPause(bool /*paused*/) {}
    virtual void OnApplicationFocus(bool /*focused*/) {}

    // False for a type with no Update, FixedUpdate or LateUpdate, so the scene's frame
    // passes skip it. Start and the other hooks run either way.
    virtual bool WantsUpdate() const { return true; }

    // Lets the frame passes call T's own hooks without a virtual call, and leave out the
    // hooks T does not override. Only for a component whose type is exactly T (a
    // subclass keeps the virtual calls); AddComponent<T> and the type registry do it.
    template <class T>
    void BindFramePasses() {
        if (typeid(*this) == typeid(T)) {
            passes_ = &PassesOf<T>();
        }
    }

private:
    friend class GameObject;
    friend class Scene;

    bool enabled_ = true;
    bool awoken_ = false;
    bool started_ = false;
    bool enable_sent_ = false;  // OnEnable delivered and not yet matched by OnDisable
    bool destroying_ = false;
    bool started_tasks_ = false;  // StartTask ran at least once
    GameObject* game_object_ = nullptr;
    // Where the scene's per-frame lists hold this component.
    static constexpr uint32_t kNoSlot = ~0u;
    uint32_t start_slot_ = kNoSlot;
    uint32_t frame_slot_[FramePasses::kCount] = {kNoSlot, kNoSlot, kNoSlot};
    // What a frame pass reads comes last, beside the first fields of the type, which its
    // hooks read: for a small component they share one cache line.
    const FramePasses* passes_ = &kVirtualPasses;
    bool running_ = false;  // started_ && enable_sent_, kept up as either changes

    // A type that is not known: every hook, through virtual calls.
    static const FramePasses kVirtualPasses;
    template <int kPass>
    static size_t RunVirtual(std::vector<Component*>& list, size_t at);

    // Whether T's hook can be called directly (public, one of it, Component a plain
    // base); and whether T overrides it at all.
    template <class T, int kPass>
    static constexpr bool Direct() {
        if constexpr (!requires(Component * c) { static_cast<T*>(c); }) {
            return false;
        } else if constexpr (kPass == FramePasses::kFixedUpdate) {
            return requires(T & t) {
                t.T::FixedUpdate();
                &T::FixedUpdate;
            };
        } else if constexpr (kPass == FramePasses::kUpdate) {
            return requires(T & t) {
                t.T::Update();
                &T::Update;
            };
        } else {
            return requires(T & t) {
                t.T::LateUpdate();
                &T::LateUpdate;
            };
        }
    }
    template <class T, int kPass>
    static constexpr bool Overrides() {
        if constexpr (!Direct<T, kPass>()) {
            return true;  // unknown: kept, through the virtual call
        } else if constexpr (kPass == FramePasses::kFixedUpdate) {
            return !std::is_same_v<decltype(&T::FixedUpdate), void (Component::*)()>;
        } else if constexpr (kPass == FramePasses::kUpdate) {
            return !std::is_same_v<decltype(&T::Update), void (Component::*)()>;
        } else {
            return !std::is_same_v<decltype(&T::LateUpdate), void (Component::*)()>;
        }
    }
    template <class T, int kPass>
    static size_t RunDirect(std::vector<Component*>& list, size_t at);
    template <class T, int kPass>
    static constexpr FramePasses::Run RunnerOf() {
        if constexpr (!Overrides<T, kPass>()) {
            return nullptr;
        } else if constexpr (Direct<T, kPass>()) {
            return &RunDirect<T, kPass>;
        } else {
            return &RunVirtual<kPass>;
        }
    }
    template <class T>
    static const FramePasses& PassesOf() {
        static constexpr FramePasses passes{{RunnerOf<T, FramePasses::kFixedUpdate>(),
                                             RunnerOf<T, FramePasses::kUpdate>(),
                                             RunnerOf<T, FramePasses::kLateUpdate>()}};
        return passes;
    }
    // Whether a pass calls this component now: started (a component added during the
    // pass waits for the next Start) and active and enabled, read off the component
    // alone so that the pass need not touch the object.
    bool Running() const { return running_; }

    // Stops this component's tasks; nothing to look up for one that never started any.
    void StopOwnTasks();
    // Mark OnEnable as delivered (or matched), put the component in (or take it out of)
    // the scene's per-frame lists, then call the hook.
    void SendOnEnable();
    void SendOnDisable();
};

template <int kPass>
size_t Component::RunVirtual(std::vector<Component*>& list, size_t at) {
    // By index, the size read again each time: a hook may add components (appended) or
    // take some out (nulled, or trailing ones popped).
    for (; at < list.size(); ++at) {
        Component* c = list[at];
        if (!c) {
            continue;
        }
        if (c->passes_ != &kVirtualPasses) {
            break;
        }
        if (c->Running()) {
            if constexpr (kPass == FramePasses::kFixedUpdate) {
                c->FixedUpdate();
            } else if constexpr (kPass == FramePasses::kUpdate) {
                c->Update();
            } else {
                c->LateUpdate();
            }
        }
    }
    return at;
}

template <class T, int kPass>
size_t Component::RunDirect(std::vector<Component*>& list, size_t at) {
    const FramePasses* mine = &PassesOf<T>();
    for (; at < list.size(); ++at) {
        Component* c = list[at];
        if (!c) {
            continue;
        }
        if (c->passes_ != mine) {
            break;
        }
        if (c->Running()) {
            T& t = *static_cast<T*>(c);
            if constexpr (kPass == FramePasses::kFixedUpdate) {
                t.T::FixedUpdate();
            } else if constexpr (kPass == FramePasses::kUpdate) {
                t.T::Update();
            } else {
                t.T::LateUpdate();
            }
        }
    }
    return at;
}

}  // namespace engine
