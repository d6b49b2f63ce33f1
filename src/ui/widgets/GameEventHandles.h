#pragma once
// Relays ten pointer, selection and drag events of a UI element to script functions,
// one per event. A function that is unset (never given, or released) means the event
// is ignored. The scripts may also call the handlers to simulate an event.

#include "engine/core/Component.h"
#include "engine/ui/EventData.h"
#include "engine/ui/EventHandlers.h"
#include "luahost/LuaFunction.h"

namespace luagame {

class GameEventHandles : public engine::Component,
                         public engine::PointerClickHandler,
                         public engine::PointerDownHandler,
                         public engine::PointerUpHandler,
                         public engine::PointerEnterHandler,
                         public engine::PointerExitHandler,
                         public engine::SelectHandler,
                         public engine::DeselectHandler,
                         public engine::BeginDragHandler,
                         public engine::DragHandler,
                         public engine::EndDragHandler {
public:
    const char* TypeName() const override { return "GameEventHandles"; }
    bool WantsUpdate() const override { return false; }

    // Each replaces the function stored for its event.
    void AddPointerClick(luahost::LuaFunction f) { onPointerClick = std::move(f); }
    void AddPointerDown(luahost::LuaFunction f) { onPointerDown = std::move(f); }
    void AddPointerUp(luahost::LuaFunction f) { onPointerUp = std::move(f); }
    void AddPointerEnter(luahost::LuaFunction f) { onPointerEnter = std::move(f); }
    void AddPointerExit(luahost::LuaFunction f) { onPointerExit = std::move(f); }
    void AddOnSelect(luahost::LuaFunction f) { onSelect = std::move(f); }
    void AddDeselect(luahost::LuaFunction f) { onDeselect = std::move(f); }
    void AddBeginDrag(luahost::LuaFunction f) { onBeginDrag = std::move(f); }
    void AddDrag(luahost::LuaFunction f) { onDrag = std::move(f); }
    void AddEndDrag(luahost::LuaFunction f) { onEndDrag = std::move(f); }
    // Drops all ten functions.
    void RemoveEvent();

    void OnPointerClick(engine::PointerEventData& eventData) override;
    void OnPointerDown(engine::PointerEventData& eventData) override;
    void OnPointerUp(engine::PointerEventData& eventData) override;
    void OnPointerEnter(engine::PointerEventData& eventData) override;
    void OnPointerExit(engine::PointerEventData& eventData) override;
    void OnSelect(engine::BaseEventData& eventData) override;
    void OnDeselect(engine::BaseEventData& eventData) override;
    void OnBeginDrag(engine::PointerEventData& eventData) override;
    void OnDrag(engine::PointerEventData& eventData) override;
    void OnEndDrag(engine::PointerEventData& eventData) override;

    void OnDestroy() override { RemoveEvent(); }

    luahost::LuaFunction onPointerClick, onPointerDown, onPointerUp, onPointerEnter,
        onPointerExit, onSelect, onDeselect, onBeginDrag, onDrag, onEndDrag;
    // The scripts' own flag; this component never changes it.
    bool IsPressDown = false;
};

}  // namespace luagame
