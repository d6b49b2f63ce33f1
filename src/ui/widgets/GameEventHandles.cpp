/*
 * Passes UI events on to script functions. Each handler hands its record and its own stored
 * function to Relay, which calls the function if one is set. Pointer and drag events carry a
 * PointerEventData, selection events only a BaseEventData.
 */
#include "ui/widgets/GameEventHandles.h"

namespace luagame {
namespace {

// The record goes to the script as a copy: the event system reuses its own.
template <class Data>
void Relay(const luahost::LuaFunction& f, const Data& eventData) {
    if (f.IsSet()) {
        f.Call(eventData);
    }
}

}  // namespace

// Also runs from OnDestroy, so a destroyed component keeps no script function. A newly added
// callback field must join this list, or it would survive both. IsPressDown is left as it is.
void GameEventHandles::RemoveEvent() {
    for (luahost::LuaFunction* f :
         {&onPointerClick, &onPointerDown, &onPointerUp, &onPointerEnter, &onPointerExit, &onSelect,
          &onDeselect, &onBeginDrag, &onDrag, &onEndDrag}) {
        *f = luahost::LuaFunction();
    }
}

void GameEventHandles::OnPointerClick(engine::PointerEventData& e) {
    Relay(onPointerClick, e);
}
void GameEventHandles::OnPointerDown(engine::PointerEventData& e) {
    Relay(onPointerDown, e);
}
void GameEventHandles::OnPointerUp(engine::PointerEventData& e) {
    Relay(onPointerUp, e);
}
void GameEventHandles::OnPointerEnter(engine::PointerEventData& e) {
    Relay(onPointerEnter, e);
}
void GameEventHandles::OnPointerExit(engine::PointerEventData& e) {
    Relay(onPointerExit, e);
}
void GameEventHandles::OnSelect(engine::BaseEventData& e) {
    Relay(onSelect, e);
}
void GameEventHandles::OnDeselect(engine::BaseEventData& e) {
    Relay(onDeselect, e);
}
void GameEventHandles::OnBeginDrag(engine::PointerEventData& e) {
    Relay(onBeginDrag, e);
}
void GameEventHandles::OnDrag(engine::PointerEventData& e) {
    Relay(onDrag, e);
}
void GameEventHandles::OnEndDrag(engine::PointerEventData& e) {
    Relay(onEndDrag, e);
}

}  // namespace luagame
