/*
 * Exposes the UI widget classes to Lua by registering them on a given Lua state. Each binder names
 * a C++ class for scripts, states its base and lists what scripts may call or read. Script
 * functions end up in LuaFunction members of the components, either through the Add and Set
 * methods or through callback fields, so both routes change the same stored value. BindWidgets
 * covers the event relays and layout widgets; BindTipsManager is separate and turns a failed
 * result into a script error.
 */
#include "ui/lua/WidgetsLua.h"

#include <optional>
#include <string>

#include "luahost/LuaFunction.h"
#include "luahost/binding/ClassBinder.h"
#include "luahost/engine/UiHandles.h"
#include "ui/widgets/EventUtil.h"

namespace luagame {
namespace {

using luahost::LuaFunction;

// A stored callback as a field: reads as its function (nil when unset), takes a
// function or nil.
template <class T, LuaFunction T::*Member>
void BindCallbackField(luahost::ClassBinder<T>& binder, const char* name) {
    // Member is a template argument, so neither lambda needs a capture and each bound field gets
    // its own accessor pair. The getter hands out a const reference, so a read leaves the stored
    // function in its component.
    binder.Property(
        name, [](T& owner) -> const LuaFunction& { return owner.*Member; },
        [](T& owner, std::optional<LuaFunction> f) {
            // Nil arrives as an empty optional and is stored as a default LuaFunction, the state
            // that the relays' IsSet checks treat as "ignore this event".
            owner.*Member = f ? std::move(*f) : LuaFunction();
        });
}

}  // namespace

void BindWidgets(lua_State* L) {
    {
        // The binder has a name here because BindCallbackField takes it by reference after the
        // chained calls. The block ends its life before the next class is bound.
        luahost::ClassBinder<GameEventHandles> b(L, "GameEventHandles");
        b.Base<engine::Component>()
            .Field<&GameEventHandles::IsPressDown>("IsPressDown")
            .Method<&GameEventHandles::AddPointerClick>("AddPointerClick")
            .Method<&GameEventHandles::AddPointerDown>("AddPointerDown")
            .Method<&GameEventHandles::AddPointerUp>("AddPointerUp")
            .Method<&GameEventHandles::AddPointerEnter>("AddPointerEnter")
            .Method<&GameEventHandles::AddPointerExit>("AddPointerExit")
            .Method<&GameEventHandles::AddOnSelect>("AddOnSelect")
            .Method<&GameEventHandles::AddDeselect>("AddDeselect")
            .Method<&GameEventHandles::AddBeginDrag>("AddBeginDrag")
            .Method<&GameEventHandles::AddDrag>("AddDrag")
            .Method<&GameEventHandles::AddEndDrag>("AddEndDrag")
            .Method<&GameEventHandles::RemoveEvent>("RemoveEvent")
            .Method<&GameEventHandles::OnPointerClick>("OnPointerClick")
            .Method<&GameEventHandles::OnPointerDown>("OnPointerDown")
            .Method<&GameEventHandles::OnPointerUp>("OnPointerUp")
            .Method<&GameEventHandles::OnPointerEnter>("OnPointerEnter")
            .Method<&GameEventHandles::OnPointerExit>("OnPointerExit")
            .Method<&GameEventHandles::OnSelect>("OnSelect")
            .Method<&GameEventHandles::OnDeselect>("OnDeselect")
            .Method<&GameEventHandles::OnBeginDrag>("OnBeginDrag")
            .Method<&GameEventHandles::OnDrag>("OnDrag")
            .Method<&GameEventHandles::OnEndDrag>("OnEndDrag");
        // Field and handler names differ only in the case of the first letter: onPointerClick is
        // the stored function, while OnPointerClick runs the relay that calls it. AddPointerClick
        // writes this same field, so the later write wins. Setting a field to nil silences one
        // event, where RemoveEvent silences them all.
        BindCallbackField<GameEventHandles, &GameEventHandles::onPointerClick>(b, "onPointerClick");
        BindCallbackField<GameEventHandles, &GameEventHandles::onPointerDown>(b, "onPointerDown");
        BindCallbackField<GameEventHandles, &GameEventHandles::onPointerUp>(b, "onPointerUp");
        BindCallbackField<GameEventHandles, &GameEventHandles::onPointerEnter>(b, "onPointerEnter");
        BindCallbackField<GameEventHandles, &GameEventHandles::onPointerExit>(b, "onPointerExit");
        BindCallbackField<GameEventHandles, &GameEventHandles::onSelect>(b, "onSelect");
        BindCallbackField<GameEventHandles, &GameEventHandles::onDeselect>(b, "onDeselect");
        BindCallbackField<GameEventHandles, &GameEventHandles::onBeginDrag>(b, "onBeginDrag");
        BindCallbackField<GameEventHandles, &GameEventHandles::onDrag>(b, "onDrag");
        BindCallbackField<GameEventHandles, &GameEventHandles::onEndDrag>(b, "onEndDrag");
    }
    {
        luahost::ClassBinder<LuaUIEvent> b(L, "LuaUIEvent");
        b.Base<engine::Component>()
            .Method("AddClick",
                    [](LuaUIEvent& e, std::optional<LuaFunction> f) {
                        // Nil is dropped here without an error and leaves the current click
                        // function alone. To clear it, a script calls RemoveClick or sets
                        // onClickFuc to nil.
                        if (f) {
                            e.AddClick(std::move(*f));
                        }
                    })
            .Method<&LuaUIEvent::RemoveClick>("RemoveClick");
        // Writing this field only stores the function; the button listener is added by AddClick.
        // While the field is set, AddClick ignores new functions.
        BindCallbackField<LuaUIEvent, &LuaUIEvent::onClickFuc>(b, "onClickFuc");
    }
    {
        luahost::ClassBinder<LuaMonoComponent> b(L, "LuaMonoComponent");
        b.Base<engine::Component>().Method("SetLuaCallback",
                                           [](LuaMonoComponent& m, std::optional<LuaFunction> f) {
                                               // Unlike AddClick above, nil has an effect here: it
                                               // replaces the stored function with an unset one,
                                               // and later steps go nowhere.
                                               m.SetLuaCallback(f ? std::move(*f) : LuaFunction());
                                           });
        BindCallbackField<LuaMonoComponent, &LuaMonoComponent::callback>(b, "callback");
    }
    // Scripts get a table with a static function and no instances, although EventUtil is a
    // component on the C++ side.
    luahost::ClassBinder<luahost::NoInstances>(L, "EventUtil")
        .Static("AddClickEvent", [](engine::GameObject& object, LuaFunction action) {
            // std::function needs a copyable target. Holding the function through a shared pointer
            // lets all copies of the listener use one LuaFunction, which lives as long as the last
            // copy.
            auto shared = std::make_shared<LuaFunction>(std::move(action));
            EventUtil::AddClickEvent(object, [shared](engine::BaseEventData& data) {
                // The trigger delivers the record as its base type. The cast lets the script
                // receive a click as a PointerEventData, with pointer fields such as position;
                // another kind of record is passed on as the base.
                if (auto* pointer = dynamic_cast<engine::PointerEventData*>(&data)) {
                    shared->Call(*pointer);
                } else {
                    shared->Call(data);
                }
            });
        });
    // Writes go through the setters, not straight to the fields. The quoted names are what scripts
    // type, so the "Buttom" spelling is part of the script interface.
    luahost::ClassBinder<UISkewImage>(L, "UISkewImage")
        .Base<engine::Image>()
        .Property<&UISkewImage::OffsetLeftButtom, &UISkewImage::SetOffsetLeftButtom>(
            "OffsetLeftButtom")
        .Property<&UISkewImage::OffsetRightButtom, &UISkewImage::SetOffsetRightButtom>(
            "OffsetRightButtom")
        .Property<&UISkewImage::OffsetLeftTop, &UISkewImage::SetOffsetLeftTop>("OffsetLeftTop")
        .Property<&UISkewImage::OffsetRightTop, &UISkewImage::SetOffsetRightTop>("OffsetRightTop")
        .Method<&UISkewImage::GetOffsetVector>("GetOffsetVector");
    // Both positions have a getter and no setter. They describe the last release, not the live
    // position: currentPosX is updated on a release past either end, while formalPosX then keeps
    // the earlier snap target.
    luahost::ClassBinder<CFixGridRect>(L, "CFixGridRect")
        .Base<engine::Component>()
        .Method<&CFixGridRect::OnEndDrag>("OnEndDrag")
        .Property("formalPosX", [](CFixGridRect& g) { return g.formalPosX; })
        .Property("currentPosX", [](CFixGridRect& g) { return g.currentPosX; });
}

void BindTipsManager(lua_State* L) {
    luahost::ClassBinder<TipsManager>(L, "TipsManager")
        .Base<engine::Component>()
        .Method("ShowTips", [](TipsManager& tips, const std::string& txt) {
            // ShowTips reports failure through its return value. It is turned into a ScriptError
            // here, so a script cannot miss it by ignoring a result.
            auto shown = tips.ShowTips(txt);
            if (!shown) {
                throw luahost::ScriptError(shown.error());
            }
        });
}

}  // namespace luagame
