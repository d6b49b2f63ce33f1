#pragma once
// Makes sure a scene has the input plumbing UI events need, and makes an object
// clickable with one click entry on an event trigger.
//
// The plumbing here is the engine's UI system (pointer input, ray casts over the
// canvases, the event system) and the world ray cast behind it (ui/WorldClicks.h), which
// the application always makes; there are no separate ray caster or input module
// components to add. A UI element takes clicks through its graphic; a world object (a
// sprite) through a collider, which AddClickEvent gives it.

#include <functional>

#include "engine/core/Component.h"
#include "engine/core/GameObject.h"
#include "engine/ui/EventData.h"

namespace luagame {

class EventUtil : public engine::Component {
public:
    const char* TypeName() const override { return "EventUtil"; }
    bool WantsUpdate() const override { return false; }

    // Warns when the scene has no UI system, so no UI event can arrive.
    void Start() override;

    // Gives `object` an event trigger whose only entry is a pointer click running `action`
    // (any earlier entries are removed). A world object without a collider also gets a
    // box the size of its sprite, as drawn, for clicks only (it overlaps nothing).
    static void AddClickEvent(engine::GameObject& object,
                              std::function<void(engine::BaseEventData&)> action);
};

}  // namespace luagame
