/*
 * Turns pointer events into a press flag and a click callback. Press and click each check for the
 * left button and IsInteractable, because a group above may change in between; a release clears
 * the flag whichever button it was.
 */
#include "engine/ui/Button.h"

#include "engine/core/GameObject.h"
#include "engine/ui/CanvasGroup.h"
#include "engine/ui/EventData.h"

namespace engine {

bool Button::IsInteractable() const {
    return interactable && GroupsAllowInteraction(gameObject());
}

void Button::OnPointerClick(PointerEventData& data) {
    if (data.button != PointerEventData::Button::Left || !IsActiveAndEnabled() ||
        !IsInteractable()) {
        return;
    }
    onClick.Invoke("Button on '" + gameObject().name() + "'");
}

void Button::OnPointerDown(PointerEventData& data) {
    if (data.button == PointerEventData::Button::Left && IsInteractable()) {
        pressed_ = true;
    }
}

void Button::OnPointerUp(PointerEventData&) {
    pressed_ = false;
}

}  // namespace engine
