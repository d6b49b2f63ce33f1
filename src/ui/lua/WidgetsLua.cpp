/*
 * Registers the UI components and helpers that scripts attach to objects, and the tips manager, as
 * Lua classes. Most entries lead straight to C++ methods; lambdas step in where nil must be
 * accepted, an event's real type must be found or a failure must become a Lua error. Stored
 * callbacks can be reached in two ways, by a method and by a field of the same object, and both
 * work on the same LuaFunction member. BindWidgets and BindTipsManager share no state.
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
void BindCallbackField(luahost::ClassBinder<T>& binder, const char* name, const char* doc) {
    // Member is a template argument, so the lambdas need no capture. The getter spells out its
    // reference return type; without it the lambda would return a copy of the LuaFunction.
    binder
        .Property(
            name, [](T& owner) -> const LuaFunction& { return owner.*Member; },
            [](T& owner, std::optional<LuaFunction> f) {
                // Assigning nil arrives as an empty optional and stores a default LuaFunction,
                // which clears the callback. Assigning a function replaces the earlier one.
                owner.*Member = f ? std::move(*f) : LuaFunction();
            })
        .Doc(doc);
}

}  // namespace

// Registers five component classes and the static table EventUtil. A name given here is what
// scripts write, so renaming an entry, odd spellings included, breaks the scripts that use it.
void BindWidgets(lua_State* L) {
    {
        // This binder has a name because BindCallbackField takes it by reference after the chain
        // has ended; classes without callback fields do with a temporary. The block ends its life
        // before the next class is bound.
        luahost::ClassBinder<GameEventHandles> b(L, "GameEventHandles");
        // Names differ by the case of one letter: OnPointerClick is the method that relays an
        // event, onPointerClick the field that holds the function. Lua tells them apart, so both
        // spellings must stay exact.
        b.Base<engine::Component>()
            .Doc(
                "Relays the pointer events of its UI object to script functions, one per event "
                "kind.")
            .Field<&GameEventHandles::IsPressDown>("IsPressDown")
            .Doc("A flag for the scripts' own use (the component never changes it).")
            .Method<&GameEventHandles::AddPointerClick>("AddPointerClick")
            .Doc("Calls f(eventData) on each click (press and release on the element).")
            .Method<&GameEventHandles::AddPointerDown>("AddPointerDown")
            .Doc("Calls f(eventData) when the pointer goes down on the element.")
            .Method<&GameEventHandles::AddPointerUp>("AddPointerUp")
            .Doc("Calls f(eventData) when the pointer goes up after a press on the element.")
            .Method<&GameEventHandles::AddPointerEnter>("AddPointerEnter")
            .Doc("Calls f(eventData) when the pointer enters the element.")
            .Method<&GameEventHandles::AddPointerExit>("AddPointerExit")
            .Doc("Calls f(eventData) when the pointer leaves the element.")
            .Method<&GameEventHandles::AddOnSelect>("AddOnSelect")
            .Doc("Calls f(eventData) when the element becomes the selected one.")
            .Method<&GameEventHandles::AddDeselect>("AddDeselect")
            .Doc("Calls f(eventData) when the element stops being selected.")
            .Method<&GameEventHandles::AddBeginDrag>("AddBeginDrag")
            .Doc("Calls f(eventData) when a drag starts on the element.")
            .Method<&GameEventHandles::AddDrag>("AddDrag")
            .Doc("Calls f(eventData) on each pointer move of a drag.")
            .Method<&GameEventHandles::AddEndDrag>("AddEndDrag")
            .Doc("Calls f(eventData) when the drag ends.")
            .Method<&GameEventHandles::RemoveEvent>("RemoveEvent")
            .Doc("Drops all ten stored functions.")
            .Method<&GameEventHandles::OnPointerClick>("OnPointerClick")
            .Doc("Relays a click, as the pointer would.")
            .Method<&GameEventHandles::OnPointerDown>("OnPointerDown")
            .Doc("Relays a press, as the pointer would.")
            .Method<&GameEventHandles::OnPointerUp>("OnPointerUp")
            .Doc("Relays a release, as the pointer would.")
            .Method<&GameEventHandles::OnPointerEnter>("OnPointerEnter")
            .Doc("Relays an enter, as the pointer would.")
            .Method<&GameEventHandles::OnPointerExit>("OnPointerExit")
            .Doc("Relays an exit, as the pointer would.")
            .Method<&GameEventHandles::OnSelect>("OnSelect")
            .Doc("Relays a selection.")
            .Method<&GameEventHandles::OnDeselect>("OnDeselect")
            .Doc("Relays a deselection.")
            .Method<&GameEventHandles::OnBeginDrag>("OnBeginDrag")
            .Doc("Relays the start of a drag.")
            .Method<&GameEventHandles::OnDrag>("OnDrag")
            .Doc("Relays a drag move.")
            .Method<&GameEventHandles::OnEndDrag>("OnEndDrag")
            .Doc("Relays the end of a drag.");
        // The ten fields below are the members the Add methods write. After h:AddPointerClick(f),
        // h.onPointerClick reads as f; setting it to nil clears that one event, whereas
        // RemoveEvent clears all ten.
        BindCallbackField<GameEventHandles, &GameEventHandles::onPointerClick>(
            b, "onPointerClick",
            "The function a click calls, or nil (as AddPointerClick sets it).");
        BindCallbackField<GameEventHandles, &GameEventHandles::onPointerDown>(
            b, "onPointerDown", "The function a press calls, or nil.");
        BindCallbackField<GameEventHandles, &GameEventHandles::onPointerUp>(
            b, "onPointerUp", "The function a release calls, or nil.");
        BindCallbackField<GameEventHandles, &GameEventHandles::onPointerEnter>(
            b, "onPointerEnter", "The function the pointer entering calls, or nil.");
        BindCallbackField<GameEventHandles, &GameEventHandles::onPointerExit>(
            b, "onPointerExit", "The function the pointer leaving calls, or nil.");
        // The selection and deselection handlers take a BaseEventData, while the other eight take
        // a PointerEventData, so their functions should not count on pointer fields such as
        // position.
        BindCallbackField<GameEventHandles, &GameEventHandles::onSelect>(
            b, "onSelect", "The function a selection calls, or nil.");
        BindCallbackField<GameEventHandles, &GameEventHandles::onDeselect>(
            b, "onDeselect", "The function a deselection calls, or nil.");
        BindCallbackField<GameEventHandles, &GameEventHandles::onBeginDrag>(
            b, "onBeginDrag", "The function the start of a drag calls, or nil.");
        BindCallbackField<GameEventHandles, &GameEventHandles::onDrag>(
            b, "onDrag", "The function each drag move calls, or nil.");
        BindCallbackField<GameEventHandles, &GameEventHandles::onEndDrag>(
            b, "onEndDrag", "The function the end of a drag calls, or nil.");
    }
    {
        // Named for the same reason as the binder above: its callback field is added after the
        // chain.
        luahost::ClassBinder<LuaUIEvent> b(L, "LuaUIEvent");
        b.Base<engine::Component>()
            .Doc("Calls a script function when its object's button is clicked.")
            .Method("AddClick",
                    [](LuaUIEvent& e, std::optional<LuaFunction> f) {
                        // A nil argument does nothing here and leaves a stored function in place;
                        // RemoveClick is the way to clear it.
                        if (f) {
                            e.AddClick(std::move(*f));
                        }
                    })
            .Doc(
                "Calls f(object) on each click of the object's button (the first function given "
                "stays).")
            .Method<&LuaUIEvent::RemoveClick>("RemoveClick")
            .Doc("Removes the click function and the button's run-time listeners.");
        // Writing this field only swaps the stored function. Listening to the button is set up by
        // AddClick, which ignores its argument while a function is already stored, so a field
        // assigned first keeps a later AddClick from taking effect.
        BindCallbackField<LuaUIEvent, &LuaUIEvent::onClickFuc>(
            b, "onClickFuc", "The function a click of the button calls with the object, or nil.");
    }
    {
        // One function serves all the lifecycle steps here, so a script tells them apart by the
        // step name it receives.
        luahost::ClassBinder<LuaMonoComponent> b(L, "LuaMonoComponent");
        b.Base<engine::Component>()
            .Doc(
                "Tells a script function its object's lifecycle steps: Awake, Start, Update, "
                "FixedUpdate, OnDestroy.")
            .Method("SetLuaCallback",
                    [](LuaMonoComponent& m, std::optional<LuaFunction> f) {
                        // Unlike AddClick above, nil is passed on as an unset function and so
                        // replaces the current callback, the same result as assigning nil to the
                        // callback field.
                        m.SetLuaCallback(f ? std::move(*f) : LuaFunction());
                    })
            .Doc(
                "Stores f, called with each step's name (\"Update\" every frame; \"OnDestroy\" "
                "last).");
        BindCallbackField<LuaMonoComponent, &LuaMonoComponent::callback>(
            b, "callback", "The function told the lifecycle steps, or nil.");
    }
    // NoInstances is used since the class offers just a static function: scripts call
    // EventUtil.AddClickEvent(go, f) with a dot, and no object comes before the arguments.
    luahost::ClassBinder<luahost::NoInstances>(L, "EventUtil")
        .Doc("Helpers for UI events.")
        .Static("AddClickEvent",
                [](engine::GameObject& object, LuaFunction action) {
                    // The listener is stored in a std::function, whose target must be copyable;
                    // sharing the LuaFunction lets the copies use a single one. It is not released
                    // after a call, as it has to serve every later click. A second AddClickEvent
                    // on the same object replaces this listener, because the trigger's entries are
                    // cleared first.
                    auto shared = std::make_shared<LuaFunction>(std::move(action));
                    EventUtil::AddClickEvent(object, [shared](engine::BaseEventData& data) {
                        // The listener is declared with the base type, and Call sees the type
                        // known at compile time. The cast finds a pointer event, so that the
                        // script gets a record with the pointer's fields, e.position for example.
                        // Cast as a pointer, a mismatch gives null instead of throwing.
                        if (auto* pointer = dynamic_cast<engine::PointerEventData*>(&data)) {
                            shared->Call(*pointer);
                        } else {
                            // Any other kind of event still reaches the script, as the base
                            // record.
                            shared->Call(data);
                        }
                    });
                })
        .Doc("Makes a click on the object (a collider added when needed) call f(eventData).");
    // The four offsets are written through setters and not as plain fields, so a script's
    // assignment runs the component's own code. GetOffsetVector reads the same corners by vertex
    // number.
    luahost::ClassBinder<UISkewImage>(L, "UISkewImage")
        .Doc("An Image whose four corners are moved by offsets, drawing a skewed quad.")
        .Base<engine::Image>()
        .Property<&UISkewImage::OffsetLeftButtom, &UISkewImage::SetOffsetLeftButtom>(
            "OffsetLeftButtom")
        .Doc("The offset of the bottom left corner.")
        .Property<&UISkewImage::OffsetRightButtom, &UISkewImage::SetOffsetRightButtom>(
            "OffsetRightButtom")
        .Doc("The offset of the bottom right corner.")
        .Property<&UISkewImage::OffsetLeftTop, &UISkewImage::SetOffsetLeftTop>("OffsetLeftTop")
        .Doc("The offset of the top left corner.")
        .Property<&UISkewImage::OffsetRightTop, &UISkewImage::SetOffsetRightTop>("OffsetRightTop")
        .Doc("The offset of the top right corner.")
        .Method<&UISkewImage::GetOffsetVector>("GetOffsetVector")
        .Doc(
            "The offset of mesh vertex i: 0 bottom left, 1 top left, 2 top right, others bottom "
            "right.");
    // Both positions are read-only for scripts and start at 0. With items 100 wide, a release at x
    // = -130 leaves currentPosX at -130 and formalPosX at -100, the nearest whole item. OnEndDrag
    // is bound too, so that a script holding an event record can start the snap itself.
    luahost::ClassBinder<CFixGridRect>(L, "CFixGridRect")
        .Doc("Snaps a horizontal scroll strip to whole items when a drag ends.")
        .Base<engine::Component>()
        .Method<&CFixGridRect::OnEndDrag>("OnEndDrag")
        .Doc("Snaps the strip to the nearest item (0.2 s).")
        .Property("formalPosX", [](CFixGridRect& g) { return g.formalPosX; })
        .Doc("The last snap target.")
        .Property("currentPosX", [](CFixGridRect& g) { return g.currentPosX; })
        .Doc("The content's x position when the last drag ended.");
}

// Kept apart from BindWidgets, so each can be called without the other; the engine's Component
// must be bound before it, as the base class.
void BindTipsManager(lua_State* L) {
    luahost::ClassBinder<TipsManager>(L, "TipsManager")
        .Doc("Shows short floating tips over the game.")
        .Base<engine::Component>()
        .Method("ShowTips",
                [](TipsManager& tips, const std::string& txt) {
                    // ShowTips reports failure in its result instead of throwing, so the result
                    // has to be tested here or the script would go on unaware.
                    auto shown = tips.ShowTips(txt);
                    if (!shown) {
                        // The message from the result becomes the text of the Lua error, which a
                        // script can catch with pcall.
                        throw luahost::ScriptError(shown.error());
                    }
                })
        .Doc("Shows one tip with the text.");
}

}  // namespace luagame
