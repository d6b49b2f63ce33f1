#pragma once
// A clickable element: a click (press and release on it, without a drag in between)
// invokes onClick while the button is interactable, enabled, and no canvas group above
// it forbids interaction. onClick's persistent calls come from the template; run-time
// listeners are added in code (RemoveAllListeners drops only those).

#include <vector>

#include "engine/core/Component.h"
#include "engine/ui/EventHandlers.h"
#include "engine/ui/UiEvent.h"

namespace engine {

class Button : public Component,
               public PointerClickHandler,
               public PointerDownHandler,
               public PointerUpHandler {
public:
    const char* TypeName() const override { return "Button"; }
    bool WantsUpdate() const override { return false; }

    bool interactable = true;
    UiEvent<> onClick;

    // The persistent calls, as templates store them.
    const std::vector<PersistentCall>& persistentCalls() const { return onClick.persistentCalls; }
    void SetPersistentCalls(std::vector<PersistentCall> calls) {
        onClick.persistentCalls = std::move(calls);
    }

    // Interactable here and allowed by the canvas groups above.
    bool IsInteractable() const;
    // Held down by a pointer right now.
    bool isPressed() const { return pressed_; }

    void OnPointerClick(PointerEventData& data) override;
    void OnPointerDown(PointerEventData& data) override;
    void OnPointerUp(PointerEventData& data) override;
    void OnDisable() override { pressed_ = false; }

private:
    bool pressed_ = false;
};

}  // namespace engine
