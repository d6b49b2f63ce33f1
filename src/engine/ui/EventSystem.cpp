/*
 * Turns raw pointer events into handler calls on UI and world objects. For each event, Process
 * finds the pointer's lasting record, casts a ray at the new position, updates hover through
 * EnterExit, and passes on to Press, Move or Release. That record carries the press, the drag
 * target and the click count from one event to the next, while pressed_ tells a held pointer from
 * a hovering one. Handlers may destroy objects or change the selection, so objects are looked up
 * again through weak references between calls.
 */
#include "engine/ui/EventSystem.h"

#include <algorithm>

#include "engine/time/Time.h"
#include "engine/ui/UiSystem.h"

namespace engine {
namespace {

// Seconds between two presses on one object that make a double click.
constexpr double kMultiClickTime = 0.3;

bool IsAncestorOrSelf(const GameObject* maybeAncestor, const GameObject* object) {
    for (const GameObject* o = object; o; o = o->parent()) {
        if (o == maybeAncestor) {
            return true;
        }
    }
    return false;
}

}  // namespace

GameObject* BaseEventData::selectedObject() const {
    return eventSystem ? eventSystem->currentSelectedGameObject() : nullptr;
}

// The first event of an unknown id adds a record; later events of that id find the same one, so
// hover and click history outlast a release.
PointerEventData& EventSystem::StateOf(int pointerId) {
    for (auto& [id, data] : pointers_) {
        if (id == pointerId) {
            return data;
        }
    }
    pointers_.emplace_back(pointerId, PointerEventData{});
    PointerEventData& data = pointers_.back().second;
    data.pointerId = pointerId;
    data.eventSystem = this;
    return data;
}

const PointerEventData* EventSystem::pointer(int pointerId) const {
    for (const auto& [id, data] : pointers_) {
        if (id == pointerId) {
            return &data;
        }
    }
    return nullptr;
}

// An id of -1 asks about all known pointers at once.
bool EventSystem::IsPointerOverGameObject(int pointerId) const {
    for (const auto& [id, data] : pointers_) {
        if ((pointerId == -1 || id == pointerId) && data.pointerEnter) {
            return true;
        }
    }
    return false;
}

void EventSystem::SetSelectedGameObject(GameObject* object) {
    GameObject* current = selected_.Get();
    if (current == object) {
        return;
    }
    BaseEventData data;
    data.eventSystem = this;
    // Stored before the handlers run, so a deselect handler already reads the new selection, and a
    // selection it makes itself is not overwritten afterwards.
    selected_ = Ref<GameObject>(object);
    Execute<DeselectHandler>(current, data, &DeselectHandler::OnDeselect);
    // A deselect handler may have selected something else or destroyed `object`.
    if (selected_.Get() == object && object) {
        Execute<SelectHandler>(object, data, &SelectHandler::OnSelect);
    }
    ui_.MarkStale();
}

RaycastResult EventSystem::Cast(Vector2 position) {
    if (ui_.stale()) {
        ui_.Refresh();
    }
    RaycastResult hit = ui_.Raycast(position);
    // The world is asked only when the UI was not hit, so UI covers whatever lies behind it.
    if (!hit.isValid() && world_raycaster_) {
        hit = world_raycaster_(position);
    }
    return hit;
}

void EventSystem::Process(const std::vector<PointerEvent>& events) {
    for (const PointerEvent& e : events) {
        Process(e);
    }
}

void EventSystem::Process(const PointerEvent& e) {
    PointerEventData& data = StateOf(e.pointerId);
    bool wasPressed = std::find(pressed_.begin(), pressed_.end(), e.pointerId) != pressed_.end();
    // A fresh press has no movement. If the last touch ended at (100, 100) and the next lands at
    // (500, 300), the difference would otherwise pass as a move of (400, 200).
    data.delta = e.phase == PointerEvent::Phase::Down && !wasPressed
                     ? Vector2{}
                     : Vector2{e.position.x - data.position.x, e.position.y - data.position.y};
    data.position = e.position;
    data.used = false;
    RaycastResult hit = Cast(e.position);
    data.pointerCurrentRaycast = hit;
    GameObject* over = hit.gameObject.Get();
    switch (e.phase) {
        case PointerEvent::Phase::Down:
            if (wasPressed) {
                Move(data, over, true);  // a repeated press is a move of the held pointer
            } else {
                pressed_.push_back(e.pointerId);
                data.pointerPressRaycast = hit;
                EnterExit(data, over);
                // Read again from the weak reference, because an enter or exit handler may have
                // destroyed the object held in `over`.
                Press(data, data.pointerCurrentRaycast.gameObject.Get());
            }
            break;
        case PointerEvent::Phase::Move:
            Move(data, over, wasPressed);
            break;
        case PointerEvent::Phase::Up:
            if (wasPressed) {
                std::erase(pressed_, e.pointerId);
                EnterExit(data, over);
                Release(data, data.pointerCurrentRaycast.gameObject.Get());
            } else {
                EnterExit(data, over);
            }
            break;
    }
    // Only a handler can have changed what the next event hits; without one the last
    // pass still holds.
    if (handlers_ran_) {
        handlers_ran_ = false;
        ui_.MarkStale();
    }
}

void EventSystem::Press(PointerEventData& data, GameObject* hit) {
    data.eligibleForClick = true;
    data.dragging = false;
    data.useDragThreshold = true;
    data.pressPosition = data.position;

    // With no select handler found for the hit this is null, so such a press clears the selection.
    GameObject* selectable = GetEventHandler<SelectHandler>(hit);
    if (selectable != selected_.Get()) {
        SetSelectedGameObject(selectable);
    }
    Ref<GameObject> hitRef(hit);
    hit = hitRef.Get();  // the selection change may have destroyed it

    GameObject* pressed =
        ExecuteHierarchy<PointerDownHandler>(hit, data, &PointerDownHandler::OnPointerDown);
    hit = hitRef.Get();
    // An object that handles clicks but not presses still becomes the pressed object; without
    // that, Release would never click it.
    if (!pressed) {
        pressed = GetEventHandler<PointerClickHandler>(hit);
    }
    double now = time_.unscaledTime;
    // The time runs from the previous press, not the first of the series: presses on one object at
    // 10.0, 10.2 and 10.6 seconds count 1, 2 and 1, since the last gap of 0.4 is too long.
    if (pressed && pressed == data.lastPress.Get() && now - data.clickTime < kMultiClickTime) {
        ++data.clickCount;
    } else {
        data.clickCount = 1;
    }
    data.clickTime = now;
    data.pointerPress = Ref<GameObject>(pressed);
    data.rawPointerPress = hitRef;
    data.lastPress = Ref<GameObject>(pressed);

    GameObject* drag = GetEventHandler<DragHandler>(hitRef.Get());
    data.pointerDrag = Ref<GameObject>(drag);
    if (drag) {
        Execute<InitializePotentialDragHandler>(
            drag, data, &InitializePotentialDragHandler::OnInitializePotentialDrag);
    }
}

void EventSystem::Move(PointerEventData& data, GameObject* hit, bool pressed) {
    EnterExit(data, hit);
    if (!pressed) {
        return;
    }
    GameObject* drag = data.pointerDrag.Get();
    if (!drag) {
        return;
    }
    if (!data.dragging) {
        float dx = data.position.x - data.pressPosition.x;
        float dy = data.position.y - data.pressPosition.y;
        float threshold = static_cast<float>(pixelDragThreshold);
        // Squared lengths avoid a root. With a threshold of 10 pixels, a move of (6, 8) gives 100
        // >= 100 and starts the drag.
        if (!data.useDragThreshold || dx * dx + dy * dy >= threshold * threshold) {
            Execute<BeginDragHandler>(drag, data, &BeginDragHandler::OnBeginDrag);
            data.dragging = true;
        }
    }
    if (!data.dragging) {
        return;
    }
    GameObject* press = data.pointerPress.Get();
    // When the drag belongs to another object than the press, the pressed one gets its up event
    // now and is forgotten, so Release does not send it a second one. An object that holds both
    // gets its up event at the release.
    if (press && press != data.pointerDrag.Get()) {
        Execute<PointerUpHandler>(press, data, &PointerUpHandler::OnPointerUp);
        data.eligibleForClick = false;
        data.pointerPress = {};
        data.rawPointerPress = {};
    }
    data.eligibleForClick = false;  // a drag never ends in a click
    Execute<DragHandler>(data.pointerDrag.Get(), data, &DragHandler::OnDrag);
}

void EventSystem::Release(PointerEventData& data, GameObject* hit) {
    Ref<GameObject> hitRef(hit);
    Execute<PointerUpHandler>(data.pointerPress.Get(), data, &PointerUpHandler::OnPointerUp);
    GameObject* clickHandler = GetEventHandler<PointerClickHandler>(hitRef.Get());
    GameObject* press = data.pointerPress.Get();
    // The click handler found at the release point must be the object that took the press, so
    // sliding off before letting go gives no click.
    if (press && press == clickHandler && data.eligibleForClick) {
        Execute<PointerClickHandler>(press, data, &PointerClickHandler::OnPointerClick);
    }
    // Drop comes before end drag, and pointerDrag is cleared only after both, so a drop handler
    // can still read what was dragged.
    if (data.dragging && data.pointerDrag) {
        ExecuteHierarchy<DropHandler>(hitRef.Get(), data, &DropHandler::OnDrop);
    }
    data.eligibleForClick = false;
    data.pointerPress = {};
    data.rawPointerPress = {};
    if (data.dragging && data.pointerDrag) {
        Execute<EndDragHandler>(data.pointerDrag.Get(), data, &EndDragHandler::OnEndDrag);
    }
    data.dragging = false;
    data.pointerDrag = {};
}

void EventSystem::EnterExit(PointerEventData& data, GameObject* hit) {
    GameObject* current = data.pointerEnter.Get();
    // A null hit goes on: pointerEnter also reads null once its object is destroyed, while parents
    // entered with it may still be in `hovered` and need their exit.
    if (current == hit && hit) {
        return;
    }
    // The objects entered so far that the new one is not inside leave, innermost first.
    Ref<GameObject> hitRef(hit);
    // `hovered` is kept outermost first, so walking it backwards leaves the innermost first. Going
    // from a button to a label in the same panel, the button leaves and the panel stays.
    for (size_t i = data.hovered.size(); i-- > 0;) {
        GameObject* h = data.hovered[i].Get();
        if (h && hitRef.Get() && IsAncestorOrSelf(h, hitRef.Get())) {
            continue;
        }
        Ref<GameObject> leaving = data.hovered[i];
        data.hovered.erase(data.hovered.begin() + static_cast<std::ptrdiff_t>(i));
        Execute<PointerExitHandler>(leaving.Get(), data, &PointerExitHandler::OnPointerExit);
        // The exit handler may have shortened the list, so the index is brought back within it.
        i = std::min(i, data.hovered.size());
    }
    data.pointerEnter = hitRef;
    hit = hitRef.Get();
    if (!hit) {
        return;
    }
    // Then the new object and its parents up to the ones already entered, outermost first.
    GameObject* chain[64];
    size_t n = 0;
    for (GameObject* o = hit; o && n < 64; o = o->parent()) {
        bool already = false;
        for (const Ref<GameObject>& h : data.hovered) {
            if (h.Get() == o) {
                already = true;
                break;
            }
        }
        if (already) {
            break;
        }
        chain[n++] = o;
    }
    // Enter handlers can destroy objects further down the chain, so the raw pointers become weak
    // references before the first handler runs.
    Ref<GameObject> refs[64];
    for (size_t i = 0; i < n; ++i) {
        refs[i] = Ref<GameObject>(chain[i]);
    }
    for (size_t i = n; i-- > 0;) {
        if (GameObject* o = refs[i].Get()) {
            data.hovered.push_back(refs[i]);
            Execute<PointerEnterHandler>(o, data, &PointerEnterHandler::OnPointerEnter);
        }
    }
}

}  // namespace engine
