/*
 * Every handler passes its record and the matching EventTriggerType to Fire, which walks triggers
 * in order and invokes each entry whose eventID equals that type. Fire invokes a copy of the
 * callback and re-tests a reference to the component before each step, so a listener may edit
 * triggers or destroy the object. All entries share the BaseEventData signature, so a listener
 * that wants pointer fields has to cast down.
 */
#pragma once
// Calls listeners for chosen events of its object: each entry names an event and holds
// its listeners (persistent calls from the template, run-time ones added in code). It
// takes every kind of event, so like any drag handler it keeps drags from its parents.

#include <vector>

#include "engine/core/Component.h"
#include "engine/ui/EventData.h"
#include "engine/ui/EventHandlers.h"
#include "engine/ui/UiEvent.h"

namespace engine {

// Values are implicit, from PointerEnter at 0 to EndDrag at 12, so an insertion in the middle
// shifts every later number.
enum class EventTriggerType {
    PointerEnter,
    PointerExit,
    PointerDown,
    PointerUp,
    PointerClick,
    Drag,
    Drop,
    Scroll,
    Select,
    Deselect,
    InitializePotentialDrag,
    BeginDrag,
    EndDrag
};

struct EventTriggerEntry {
    // Several entries may name the same event; they fire in list order.
    EventTriggerType eventID = EventTriggerType::PointerClick;
    // The record of the event: a PointerEventData for pointer events.
    UiEvent<BaseEventData&> callback;

    const std::vector<PersistentCall>& calls() const { return callback.persistentCalls; }
    // Replaces the persistent calls as a whole and assigns nothing else in the callback.
    void SetCalls(std::vector<PersistentCall> calls) {
        callback.persistentCalls = std::move(calls);
    }
};

// The event system finds handlers by casting to these interfaces, so an enabled trigger ends the
// upward search for a handler even when triggers is empty or has no entry for that event.
class EventTrigger : public Component,
                     public PointerEnterHandler,
                     public PointerExitHandler,
                     public PointerDownHandler,
                     public PointerUpHandler,
                     public PointerClickHandler,
                     public InitializePotentialDragHandler,
                     public BeginDragHandler,
                     public DragHandler,
                     public EndDragHandler,
                     public DropHandler,
                     public ScrollHandler,
                     public SelectHandler,
                     public DeselectHandler {
public:
    const char* TypeName() const override { return "EventTrigger"; }
    bool WantsUpdate() const override { return false; }

    // Fire reads the size afresh at each step, so an entry appended by a listener for the event
    // being fired is still reached in the same round.
    std::vector<EventTriggerEntry> triggers;

    void OnPointerEnter(PointerEventData& d) override { Fire(EventTriggerType::PointerEnter, d); }
    void OnPointerExit(PointerEventData& d) override { Fire(EventTriggerType::PointerExit, d); }
    void OnPointerDown(PointerEventData& d) override { Fire(EventTriggerType::PointerDown, d); }
    void OnPointerUp(PointerEventData& d) override { Fire(EventTriggerType::PointerUp, d); }
    void OnPointerClick(PointerEventData& d) override { Fire(EventTriggerType::PointerClick, d); }
    void OnInitializePotentialDrag(PointerEventData& d) override {
        Fire(EventTriggerType::InitializePotentialDrag, d);
    }
    void OnBeginDrag(PointerEventData& d) override { Fire(EventTriggerType::BeginDrag, d); }
    void OnDrag(PointerEventData& d) override { Fire(EventTriggerType::Drag, d); }
    void OnEndDrag(PointerEventData& d) override { Fire(EventTriggerType::EndDrag, d); }
    void OnDrop(PointerEventData& d) override { Fire(EventTriggerType::Drop, d); }
    void OnScroll(PointerEventData& d) override { Fire(EventTriggerType::Scroll, d); }
    // Selection events carry only the base record, so a listener shared with pointer events has to
    // check the type before casting.
    void OnSelect(BaseEventData& d) override { Fire(EventTriggerType::Select, d); }
    void OnDeselect(BaseEventData& d) override { Fire(EventTriggerType::Deselect, d); }

private:
    void Fire(EventTriggerType type, BaseEventData& data);
};

}  // namespace engine
