#pragma once
// The records the event system hands to handlers. A handler may keep a copy; the
// references in it are weak (a destroyed object reads as null).

#include <vector>

#include "engine/core/GameObject.h"
#include "engine/core/Math.h"
#include "engine/core/Ref.h"

namespace engine {

class EventSystem;
class Graphic;

// What a ray cast hit, front first.
struct RaycastResult {
    Ref<GameObject> gameObject;  // the object of the graphic hit
    Ref<Graphic> graphic;
    int depth = -1;          // position in drawing order; higher is in front
    Vector2 screenPosition;  // pixels, origin lower left
    Vector3 worldPosition;   // the point on the graphic's plane in world space
    bool isValid() const { return gameObject.Get() != nullptr; }
};

// Selection events carry only this.
struct BaseEventData {
    virtual ~BaseEventData() = default;  // pointer records pass as this and are told apart
    EventSystem* eventSystem = nullptr;
    bool used = false;  // a handler marks the event as dealt with
    void Use() { used = true; }
    GameObject* selectedObject() const;
};

struct PointerEventData : BaseEventData {
    enum class Button { Left, Right, Middle };

    int pointerId = 0;
    Button button = Button::Left;
    Vector2 position;       // screen pixels now
    Vector2 delta;          // movement since the previous event of this pointer
    Vector2 pressPosition;  // where the press began
    Vector2 scrollDelta;

    Ref<GameObject> pointerEnter;     // the object the pointer is over
    Ref<GameObject> pointerPress;     // the object that took the press (or null)
    Ref<GameObject> rawPointerPress;  // the object under the pointer at the press
    Ref<GameObject> lastPress;        // the previous press's object
    Ref<GameObject> pointerDrag;      // the object that takes drag events (or null)
    RaycastResult pointerCurrentRaycast;
    RaycastResult pointerPressRaycast;
    std::vector<Ref<GameObject>> hovered;  // every object the pointer has entered

    bool eligibleForClick = false;  // a release now would be a click
    bool dragging = false;
    bool useDragThreshold = true;  // a potential-drag handler may switch it off
    int clickCount = 0;
    double clickTime = 0;  // unscaled seconds of the last press

    bool IsPointerMoving() const { return delta.x != 0 || delta.y != 0; }
};

}  // namespace engine
