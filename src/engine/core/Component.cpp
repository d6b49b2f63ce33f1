/*
 * Switches a component between running and idle and ties its tasks to it. SetEnabled stores the
 * flag and, on an active object, goes through SendOnEnable or SendOnDisable, which update the
 * scene's lists before calling the hook. Tasks are started under the component's Id, so
 * StopOwnTasks can end them together.
 */
#include "engine/core/Component.h"

#include "engine/core/GameObject.h"
#include "engine/core/Scene.h"
#include "engine/log/Log.h"

namespace engine {

// Entries follow the order of FramePasses::Pass. The table's address also tells RunVirtual which
// components belong to its stretch.
const FramePasses Component::kVirtualPasses{{&RunVirtual<FramePasses::kFixedUpdate>,
                                             &RunVirtual<FramePasses::kUpdate>,
                                             &RunVirtual<FramePasses::kLateUpdate>}};

Transform& Component::transform() const {
    return game_object_->transform();
}

Scene& Component::scene() const {
    return game_object_->scene();
}

const std::string& Component::DisplayName() const {
    return game_object_->name();
}

bool Component::IsActiveAndEnabled() const {
    return enabled_ && !destroying_ && game_object_->activeInHierarchy();
}

void Component::SetEnabled(bool enabled) {
    if (enabled_ == enabled) {
        return;
    }
    enabled_ = enabled;
    if (!game_object_->activeInHierarchy() || destroying_) {
        return;
    }
    if (enabled && !enable_sent_) {
        SendOnEnable();
    } else if (!enabled && enable_sent_) {
        SendOnDisable();
    }
}

void Component::SendOnEnable() {
    // Set before the hook, since OnEnable may itself call SetEnabled(false), which sends OnDisable
    // only when this is true.
    enable_sent_ = true;
    // A component still waiting for Start stays out of the frame passes; one enabled again later
    // resumes at once.
    running_ = started_;
    scene().Listen(*this);
    OnEnable();
}

void Component::SendOnDisable() {
    enable_sent_ = false;
    running_ = false;
    scene().Unlisten(*this);
    OnDisable();
}

TaskId Component::StartTask(Task task) {
    if (!game_object_->activeInHierarchy() || destroying_) {
        Log::Error("Coroutine couldn't be started because the game object '" +
                   game_object_->name() + "' is inactive!");
        return 0;
    }
    started_tasks_ = true;
    return scene().tasks().Start(Id(), std::move(task));
}

void Component::StopOwnTasks() {
    if (started_tasks_) {
        scene().tasks().StopAll(Id());
    }
}

void Component::StopTask(TaskId id) {
    scene().tasks().Stop(id);
}

void Component::StopAllTasks() {
    StopOwnTasks();
}

}  // namespace engine
