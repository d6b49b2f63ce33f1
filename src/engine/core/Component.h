#pragma once
// Base of all components. The scene calls the lifecycle hooks only on components that
// are enabled and whose object is active in the hierarchy:
//   Awake once, when the object is first active (even if the component is disabled);
//   OnEnable each time it becomes active and enabled, OnDisable when it stops being so;
//   Start once, before its first Update; OnDestroy when destroyed after having woken.

#include <string>

#include "engine/core/Object.h"
#include "engine/task/Task.h"
#include "engine/task/TaskScheduler.h"

namespace engine {

class GameObject;
class Transform;
class Scene;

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

private:
    friend class GameObject;
    friend class Scene;

    GameObject* game_object_ = nullptr;
    bool enabled_ = true;
    bool awoken_ = false;
    bool started_ = false;
    bool enable_sent_ = false;  // OnEnable delivered and not yet matched by OnDisable
    bool destroying_ = false;
    // Where the scene's per-frame lists hold this component.
    static constexpr size_t kNoSlot = static_cast<size_t>(-1);
    size_t update_slot_ = kNoSlot;
    size_t start_slot_ = kNoSlot;
    bool started_tasks_ = false;  // StartTask ran at least once

    // Stops this component's tasks; nothing to look up for one that never started any.
    void StopOwnTasks();
    // Mark OnEnable as delivered (or matched), put the component in (or take it out of)
    // the scene's per-frame lists, then call the hook.
    void SendOnEnable();
    void SendOnDisable();
};

}  // namespace engine
