#pragma once
// Turns pointer input into UI events. Each frame, in the Events phase, the input's
// pointer events are handled in order; for each pointer:
//   press: enter/exit, selection (the first select handler from the hit object up
//          becomes the selected object), pointer down (bubbling; the object that takes
//          it, or else the click handler above the hit, holds the press), and the drag
//          handler above the hit is told of a potential drag;
//   move:  enter/exit as the object under the pointer changes; while pressed, a drag
//          begins once the pointer is pixelDragThreshold pixels from the press (at once
//          without the threshold), the press is then given up (pointer up, no click),
//          and every move is a drag;
//   release: pointer up to the pressed object, a click when the release is over the
//          object that took the press and no drag began, then drop (bubbling, on the
//          object under the pointer) and end drag.
// Hits come from the UI system's ray cast, front first in drawing order; where no UI
// element takes the pointer, from the world ray cast, if one is set.

#include <functional>
#include <utility>
#include <vector>

#include "engine/core/GameObject.h"
#include "engine/input/Input.h"
#include "engine/ui/EventData.h"
#include "engine/ui/EventHandlers.h"

namespace engine {

class UiSystem;
struct Time;

class EventSystem {
public:
    EventSystem(UiSystem& ui, const Time& time) : ui_(ui), time_(time) {}

    // Handles the frame's pointer events; the UI system calls it in the Events phase.
    void Process(const std::vector<PointerEvent>& events);
    void Process(const PointerEvent& event);

    GameObject* currentSelectedGameObject() const { return selected_.Get(); }
    // Deselects the current object (if another) and selects `object` (may be null).
    void SetSelectedGameObject(GameObject* object);

    // Pixels the pointer must move from the press before a drag begins.
    int pixelDragThreshold = 10;

    // What the world behind the interface has under a screen point (an invalid result:
    // nothing). Asked only where no UI element takes the pointer, so the UI stays on top.
    using WorldRaycast = std::function<RaycastResult(Vector2 screen)>;
    void SetWorldRaycaster(WorldRaycast raycaster) { world_raycaster_ = std::move(raycaster); }

    // The state of a pointer that has been seen, or null.
    const PointerEventData* pointer(int pointerId) const;
    // Whether the pointer (any, for -1) is over an object that takes pointer events (a
    // UI element, or what the world ray cast found).
    bool IsPointerOverGameObject(int pointerId = -1) const;

    // Sends an event to every enabled handler on `target`; false when it has none.
    // Components forwarding events (a card handing its drag to a scroll view) call the
    // handler directly instead.
    template <class H, class D>
    bool Execute(GameObject* target, D& data, void (H::*fn)(D&));
    // The first object from `start` upwards with an enabled handler of type H.
    template <class H>
    static GameObject* GetEventHandler(GameObject* start);
    // Execute on GetEventHandler<H>(start); the object that took it, or null.
    template <class H, class D>
    GameObject* ExecuteHierarchy(GameObject* start, D& data, void (H::*fn)(D&));

private:
    PointerEventData& StateOf(int pointerId);
    void Press(PointerEventData& data, GameObject* hit);
    void Move(PointerEventData& data, GameObject* hit, bool pressed);
    void Release(PointerEventData& data, GameObject* hit);
    void EnterExit(PointerEventData& data, GameObject* hit);
    // Refreshes the canvas pass if handlers may have changed the scene, then casts.
    RaycastResult Cast(Vector2 position);

    UiSystem& ui_;
    const Time& time_;
    Ref<GameObject> selected_;
    WorldRaycast world_raycaster_;
    std::vector<std::pair<int, PointerEventData>> pointers_;
    std::vector<int> pressed_;  // ids of pointers that are down
    // A handler ran since the last canvas pass, so the scene may have changed.
    bool handlers_ran_ = false;
};

template <class H>
bool HasHandler(const GameObject& object) {
    for (const auto& c : object.components()) {
        if (dynamic_cast<H*>(c.get()) && c->IsActiveAndEnabled()) {
            return true;
        }
    }
    return false;
}

template <class H, class D>
bool EventSystem::Execute(GameObject* target, D& data, void (H::*fn)(D&)) {
    if (!target || !target->activeInHierarchy()) {
        return false;
    }
    // Ids first: a handler may add, remove or destroy components (or the object).
    ObjectId found[16];
    size_t count = 0;
    std::vector<ObjectId> more;
    for (const auto& c : target->components()) {
        if (dynamic_cast<H*>(c.get()) && c->IsActiveAndEnabled()) {
            if (count < 16) {
                found[count++] = c->Id();
            } else {
                more.push_back(c->Id());
            }
        }
    }
    auto call = [&](ObjectId id) {
        auto* c = dynamic_cast<Component*>(ObjectTable::Resolve(id));
        if (c && c->IsActiveAndEnabled()) {
            (dynamic_cast<H*>(c)->*fn)(data);
        }
    };
    for (size_t i = 0; i < count; ++i) {
        call(found[i]);
    }
    for (ObjectId id : more) {
        call(id);
    }
    handlers_ran_ = handlers_ran_ || count > 0;
    return count > 0;
}

template <class H>
GameObject* EventSystem::GetEventHandler(GameObject* start) {
    for (GameObject* o = start; o; o = o->parent()) {
        if (HasHandler<H>(*o)) {
            return o;
        }
    }
    return nullptr;
}

template <class H, class D>
GameObject* EventSystem::ExecuteHierarchy(GameObject* start, D& data, void (H::*fn)(D&)) {
    GameObject* target = GetEventHandler<H>(start);
    if (!target) {
        return nullptr;
    }
    Ref<GameObject> keep(target);
    Execute<H>(target, data, fn);
    return keep.Get();
}

}  // namespace engine
