/*
 * Makes an object clickable through an event trigger, and warns at start if the scene has no UI
 * system to deliver events.
 */
#include "ui/widgets/EventUtil.h"

#include "engine/core/Scene.h"
#include "engine/log/Log.h"
#include "engine/ui/EventTrigger.h"
#include "engine/ui/UiSystem.h"

namespace luagame {

void EventUtil::Start() {
    if (!scene().Service<engine::UiSystem>()) {
        engine::Log::Warning("EventUtil: this scene has no UI system; no pointer event arrives");
    }
}

void EventUtil::AddClickEvent(engine::GameObject& object,
                              std::function<void(engine::BaseEventData&)> action) {
    // An existing trigger is reused, so repeated calls do not pile up components.
    auto* trigger = object.GetComponent<engine::EventTrigger>();
    if (!trigger) {
        trigger = &object.AddComponent<engine::EventTrigger>();
    }
    engine::EventTriggerEntry entry;
    entry.eventID = engine::EventTriggerType::PointerClick;
    // An empty action still replaces the old entries, but its click entry has no listener, so a
    // click does nothing.
    if (action) {
        entry.callback.AddListener(std::move(action));
    }
    trigger->triggers.clear();
    trigger->triggers.push_back(std::move(entry));
}

}  // namespace luagame
