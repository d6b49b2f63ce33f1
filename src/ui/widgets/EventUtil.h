#pragma once
// Makes sure a scene has the input plumbing UI events need, and makes an object
// clickable with one click entry on an event trigger.

#include <functional>

#include "engine/core/Component.h"
#include "engine/core/GameObject.h"
#include "engine/ui/EventData.h"

namespace luagame {

class EventUtil : public engine::Component {
public:
    const char* TypeName() const override { return "EventUtil"; }
    bool WantsUpdate() const override { return false; }

    // Adds what is missing of the ray caster, the event system and the input module.
    void Start() override;

    // Gives `object` an event trigger whose only entry is a pointer click running `action`
    // (any earlier entries are removed).
    static void AddClickEvent(engine::GameObject& object,
                              std::function<void(engine::BaseEventData&)> action);
};

}  // namespace luagame
