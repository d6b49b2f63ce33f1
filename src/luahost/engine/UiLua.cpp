// The engine UI for scripts: rect transforms, images, texts, buttons, scroll views,
// canvas groups, event triggers, layout groups, the records of pointer events and the
// sprite and texture assets. Reflected fields (sizeDelta, alpha, fillAmount, text, ...)
// come as properties through the type registry; what is bound here is the rest.

#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "engine/ui/UiSystem.h"
#include "luahost/LuaFunction.h"
#include "luahost/binding/ClassBinder.h"
#include "luahost/binding/Errors.h"
#include "luahost/engine/EngineLua.h"
#include "luahost/engine/UiHandles.h"

namespace luahost {

// A sprite for Image.sprite: a Sprite, its name (resolved in the next canvas pass) or nil.
struct SpriteArg {
    // Set only when the script passed a Sprite value; AssignSprite then ignores name.
    engine::SpritePtr sprite;
    // Filled only from a string argument. For nil both members stay empty, and AssignSprite passes
    // the empty name on.
    std::string name;
};

// Lets bound functions take a SpriteArg parameter. Check converts the value or throws, Match only
// rates how well it fits, and Name spells the accepted types. The three must agree on what is
// accepted, so a new kind of argument has to be added to each of them.
template <>
struct Stack<SpriteArg> {
    // Agrees with Check, which takes a missing argument as well as nil.
    static constexpr bool kOptional = true;
    static SpriteArg Check(lua_State* L, int index) {
        // Comes first, so that absent and nil values give an empty SpriteArg instead of falling
        // through to the type error below.
        if (lua_isnoneornil(L, index)) {
            return {};
        }
        // Compares the exact type, because lua_isstring is also true for numbers: Image.sprite = 5
        // would then be taken as a sprite named 5 instead of being refused.
        if (lua_type(L, index) == LUA_TSTRING) {
            return {nullptr, lua_tostring(L, index)};
        }
        const detail::ClassInfo* info = detail::InfoAt(L, index);
        // A value without class info and an object of another class both end here. The cast below
        // is unchecked, so it relies on this test and on ThrowTypeError not returning.
        if (!info || info->tag != detail::TagOf<LuaSprite>()) {
            ThrowTypeError(L, index, "Sprite, sprite name or nil");
        }
        // Copies the SpritePtr out of the userdata, so the argument shares the sprite and holds no
        // pointer into memory that Lua manages.
        return {static_cast<const LuaSprite*>(lua_touserdata(L, index))->sprite, {}};
    }
    // Rates a value without converting or throwing: 2 for a real Sprite, 1 for a name, nil or
    // nothing, 0 for the rest. The higher number lets an exact Sprite count for more than the
    // looser forms.
    static int Match(lua_State* L, int index) {
        if (lua_isnoneornil(L, index) || lua_type(L, index) == LUA_TSTRING) {
            return 1;
        }
        const detail::ClassInfo* info = detail::InfoAt(L, index);
        return info && info->tag == detail::TagOf<LuaSprite>() ? 2 : 0;
    }
    static std::string Name(lua_State*) { return "Sprite|string?"; }
};

namespace {

using engine::BaseEventData;
using engine::Button;
using engine::GameObject;
using engine::Image;
using engine::PointerEventData;
using engine::RaycastResult;
using engine::Rect;
using engine::RectTransform;
using engine::ScrollRect;
using engine::Vector2;
using engine::Vector3;

// Turns a null pointer into an empty optional, which reaches the script as nil. A LuaSprite around
// null would be dereferenced by the getters in BindAssets, which do not check.
std::optional<LuaSprite> SpriteValue(const engine::SpritePtr& sprite) {
    return sprite ? std::optional<LuaSprite>(LuaSprite{sprite}) : std::nullopt;
}

// Chooses one of four setters from two questions: was a Sprite passed or not, and is it meant for
// the override or the normal sprite. Both Image properties share it and differ only in the flag.
void AssignSprite(Image& image, const SpriteArg& arg, bool override) {
    if (arg.sprite) {
        override ? image.SetOverrideSprite(arg.sprite) : image.SetSprite(arg.sprite);
    } else {
        // Also the path for nil: name is then empty, so Image.sprite = nil arrives as a by-name
        // assignment with an empty name.
        override ? image.SetOverrideSpriteName(arg.name) : image.SetSpriteName(arg.name);
    }
}

// A script function kept by a listener; released with the listener.
std::shared_ptr<LuaFunction> Keep(LuaFunction f) {
    // Tested when the listener is added, so the error appears at the script's own AddListener call
    // and not later, when the event fires.
    if (!f.IsSet()) {
        throw ScriptError("a listener must be a function");
    }
    // The listener lambdas capture this pointer by value, so however often a lambda is copied, the
    // copies share one function reference, which goes away with the last of them.
    return std::make_shared<LuaFunction>(std::move(f));
}

// Pushes the record a handler got: pointer records as PointerEventData.
void CallWithRecord(const LuaFunction& f, BaseEventData& data) {
    // The parameter's static type is the base record, so the run-time type decides what the script
    // gets. Without the cast a click handler would receive a BaseEventData, on which position,
    // delta and the other pointer fields are not bound.
    if (auto* pointer = dynamic_cast<PointerEventData*>(&data)) {
        f.Call(*pointer);
    } else {
        f.Call(data);
    }
}

// Button.onClick as scripts see it: the button's click event.
struct ButtonClickedEvent {
    // Held as a Ref and not as a plain pointer, because a script can store the onClick value and
    // use it after the button is gone.
    engine::Ref<Button> button;
    // The methods bound for this event reach the button through here, so use after its destruction
    // becomes a script error instead of a null dereference.
    Button& Get() const {
        Button* b = button.Get();
        if (!b) {
            throw ScriptError("Attempt to use the onClick of a destroyed Button");
        }
        return *b;
    }
};

// The counterpart of ButtonClickedEvent for onValueChanged. It holds the scroll view and not the
// event itself, so each use can first check that the owner still exists.
struct ScrollRectEvent {
    engine::Ref<ScrollRect> scroll;
    // The reference is meant for the call at hand; storing it would get round the check made here.
    ScrollRect& Get() const {
        ScrollRect* s = scroll.Get();
        if (!s) {
            throw ScriptError("Attempt to use the onValueChanged of a destroyed ScrollRect");
        }
        return *s;
    }
};

engine::EventTriggerType TriggerType(const std::string& name) {
    // Each name is spelled like its enum value. An event type that is not listed here cannot be
    // named by a script, so a new one needs a row.
    static const std::pair<const char*, engine::EventTriggerType> kNames[] = {
        {"PointerEnter", engine::EventTriggerType::PointerEnter},
        {"PointerExit", engine::EventTriggerType::PointerExit},
        {"PointerDown", engine::EventTriggerType::PointerDown},
        {"PointerUp", engine::EventTriggerType::PointerUp},
        {"PointerClick", engine::EventTriggerType::PointerClick},
        {"Drag", engine::EventTriggerType::Drag},
        {"Drop", engine::EventTriggerType::Drop},
        {"Scroll", engine::EventTriggerType::Scroll},
        {"Select", engine::EventTriggerType::Select},
        {"Deselect", engine::EventTriggerType::Deselect},
        {"InitializePotentialDrag", engine::EventTriggerType::InitializePotentialDrag},
        {"BeginDrag", engine::EventTriggerType::BeginDrag},
        {"EndDrag", engine::EventTriggerType::EndDrag},
    };
    for (const auto& [n, t] : kNames) {
        if (name == n) {
            return t;
        }
    }
    throw ScriptError("'" + name +
                      "' is not an event trigger type (PointerClick, PointerDown, ...)");
}

// Binds the three records a UI handler can meet. Object members are resolved with Get() on each
// read, so a script sees nil where there is no object to give. Members bound through a getter
// lambda alone have no setter, unlike those bound with Field.
void BindEventRecords(lua_State* L) {
    ClassBinder<RaycastResult>(L, "RaycastResult")
        .Doc("What a pointer hit on the UI: the object, its depth and the point.")
        .Property("gameObject", [](RaycastResult& r) { return r.gameObject.Get(); })
        .Doc("The object hit, or nil.")
        .Property("depth", [](RaycastResult& r) { return r.depth; })
        .Doc("The hit's drawing depth (higher is in front).")
        .Property("screenPosition", [](RaycastResult& r) { return r.screenPosition; })
        .Doc("The hit point in screen pixels.")
        .Property("worldPosition", [](RaycastResult& r) { return r.worldPosition; })
        .Doc("The hit point in the world.")
        .Property("isValid", [](RaycastResult& r) { return r.isValid(); })
        .Doc("True when something was hit.");

    // PointerEventData below does not name this class as its base, so used, selectedObject and Use
    // are bound there a second time. A member added here has to be added there too if pointer
    // handlers are to see it.
    ClassBinder<BaseEventData>(L, "BaseEventData")
        .Doc("The data of a UI event.")
        .Property("used", [](BaseEventData& d) { return d.used; })
        .Doc("True once a handler marked the event used.")
        .Property("selectedObject", [](BaseEventData& d) { return d.selectedObject(); })
        .Doc("The UI object selected when the event came, or nil.")
        .Method("Use", [](BaseEventData& d) { d.Use(); })
        .Doc("Marks the event used, so no later handler acts on it.");

    // A copy of the record: fields written by a script stay in its copy.
    ClassBinder<PointerEventData>(L, "PointerEventData")
        .Doc("A touch or click as the UI handlers get it.")
        .Field<&PointerEventData::pointerId>("pointerId")
        .Doc("Which touch (0 for the mouse or the first finger).")
        .Field<&PointerEventData::position>("position")
        .Doc("The pointer's position in screen pixels.")
        .Field<&PointerEventData::delta>("delta")
        .Doc("How far the pointer moved since the last event, in pixels.")
        .Field<&PointerEventData::pressPosition>("pressPosition")
        .Doc("Where the pointer went down.")
        .Field<&PointerEventData::scrollDelta>("scrollDelta")
        .Doc("The scroll of this event.")
        .Field<&PointerEventData::clickCount>("clickCount")
        .Doc("How many clicks came in a row.")
        .Field<&PointerEventData::clickTime>("clickTime")
        .Doc("When the last click came, in unscaled seconds.")
        .Field<&PointerEventData::dragging>("dragging")
        .Doc("True while the pointer drags.")
        .Field<&PointerEventData::eligibleForClick>("eligibleForClick")
        .Doc("True while a release would count as a click.")
        .Field<&PointerEventData::useDragThreshold>("useDragThreshold")
        .Doc("False starts a drag at the first move.")
        .Field<&PointerEventData::used>("used")
        .Doc("True once a handler marked the event used.")
        .Property("button", [](PointerEventData& d) { return static_cast<int>(d.button); })
        .Doc("The mouse button (0 left).")
        .Property("pointerEnter", [](PointerEventData& d) { return d.pointerEnter.Get(); })
        .Doc("The object the pointer is over, or nil.")
        .Property("pointerPress", [](PointerEventData& d) { return d.pointerPress.Get(); })
        .Doc("The object that took the press, or nil.")
        .Property("rawPointerPress", [](PointerEventData& d) { return d.rawPointerPress.Get(); })
        .Doc("The object pressed, even when it does not handle presses, or nil.")
        .Property("lastPress", [](PointerEventData& d) { return d.lastPress.Get(); })
        .Doc("The object pressed before this one, or nil.")
        .Property("pointerDrag", [](PointerEventData& d) { return d.pointerDrag.Get(); })
        .Doc("The object being dragged, or nil.")
        .Property("pointerCurrentRaycast",
                  [](PointerEventData& d) { return d.pointerCurrentRaycast; })
        .Doc("What the pointer hits now.")
        .Property("pointerPressRaycast", [](PointerEventData& d) { return d.pointerPressRaycast; })
        .Doc("What the pointer hit when it went down.")
        .Property("selectedObject", [](PointerEventData& d) { return d.selectedObject(); })
        .Doc("The UI object selected, or nil.")
        .Property("hoveredCount",
                  [](PointerEventData& d) { return static_cast<int>(d.hovered.size()); })
        .Doc("How many objects the pointer is over.")
        // The objects entered, outermost first; 0-based.
        .Method("GetHovered",
                [](PointerEventData& d, int i) -> GameObject* {
                    // The negative test comes first and the size is cast to int, so the comparison
                    // stays signed. With three hovered objects 0 to 2 are looked up, while -1 and
                    // 3 give nil.
                    return i >= 0 && i < static_cast<int>(d.hovered.size()) ? d.hovered[i].Get()
                                                                            : nullptr;
                })
        .Doc("One of the objects the pointer is over, from 0 to hoveredCount - 1 (nil past them).")
        .Method("IsPointerMoving", [](PointerEventData& d) { return d.IsPointerMoving(); })
        .Doc("True when the pointer moved in this event.")
        .Method("Use", [](PointerEventData& d) { d.Use(); })
        .Doc("Marks the event used, so no later handler acts on it.");
}

// Binds the texture and sprite wrappers, which hold a shared pointer to the asset. The getters
// dereference it without a check, so code that pushes such a value must make sure it is not empty,
// as SpriteValue does.
void BindAssets(lua_State* L) {
    ClassBinder<LuaTexture>(L, "Texture")
        .Doc("A loaded picture.")
        .Property("name", [](LuaTexture& t) { return t.texture->name; })
        .Doc("The picture's name (its path without extension).")
        .Property("width", [](LuaTexture& t) { return t.texture->width; })
        .Doc("Its width in pixels.")
        .Property("height", [](LuaTexture& t) { return t.texture->height; })
        .Doc("Its height in pixels.");
    ClassBinder<LuaSprite>(L, "Sprite")
        .Doc("A picture, or a part of one, that an Image or SpriteRenderer draws.")
        .Static("Create",
                [](const LuaTexture& texture) {
                    // Hands over the texture pointer, not its pixels, so making a sprite from a
                    // loaded texture does not copy the picture.
                    return LuaSprite{engine::Sprite::Whole(texture.texture)};
                })
        .Doc("A sprite showing the whole texture.")
        .Property("name", [](LuaSprite& s) { return s.sprite->name; })
        .Doc("The sprite's name.")
        .Property("rect",
                  [](LuaSprite& s) {
                      // Built anew from the sprite's four numbers on each read, so a script that
                      // changes the returned Rect does not change the sprite.
                      return Rect{s.sprite->x, s.sprite->y, s.sprite->width, s.sprite->height};
                  })
        .Doc("The part of the texture it shows, in pixels.")
        .Property("pivot", [](LuaSprite& s) { return s.sprite->pivot; })
        .Doc("Its pivot within its rectangle, 0 to 1 from the bottom left.")
        .Property("texture",
                  [](LuaSprite& s) -> std::optional<LuaTexture> {
                      // A sprite may have no texture. Wrapping the null pointer would give the
                      // script a Texture whose name, width and height getters dereference null.
                      if (!s.sprite->texture) {
                          return std::nullopt;
                      }
                      return LuaTexture{s.sprite->texture};
                  })
        .Doc("The texture it shows, or nil.");
}

// Binds the component classes, which work without a UI system, and then the static tables that
// need one. Most members are short lambdas that forward to the engine object; the longer ones
// check arguments, turn failure into nil or adapt the types.
void BindComponents(lua_State* L, engine::UiSystem* ui) {
    // A plain value with writable fields. xMax, yMax and center are asked of the Rect on each
    // read, so they follow a change to x, y, width or height.
    ClassBinder<Rect>(L, "Rect")
        .Doc("A rectangle: x, y from the bottom left, width and height (a copy).")
        .Constructor<float, float, float, float>()
        .Doc("A rectangle from x, y, width and height.")
        .Field<&Rect::x>("x")
        .Doc("The left edge.")
        .Field<&Rect::y>("y")
        .Doc("The bottom edge.")
        .Field<&Rect::width>("width")
        .Doc("The width.")
        .Field<&Rect::height>("height")
        .Doc("The height.")
        .Property("xMax", [](Rect& r) { return r.xMax(); })
        .Doc("The right edge.")
        .Property("yMax", [](Rect& r) { return r.yMax(); })
        .Doc("The top edge.")
        .Property("center", [](Rect& r) { return r.center(); })
        .Doc("The centre point.")
        .Method("Contains", [](Rect& r, Vector2 p) { return r.Contains(p); })
        .Doc("True when the point lies inside.");

    // Its base here is Component, not Transform, so the members bound for Transform are not
    // inherited by this class; a script reaches them through the transform property.
    ClassBinder<RectTransform>(L, "RectTransform")
        .Doc("The place and size of a UI object inside its parent's rectangle.")
        .Base<engine::Component>()
        .Property("rect", [](RectTransform& r) { return r.rect(); })
        .Doc("Its rectangle in local units.")
        .Property(
            "anchoredPosition", [](RectTransform& r) { return r.anchoredPosition(); },
            [](RectTransform& r, Vector2 p) { r.SetAnchoredPosition(p); })
        .Doc("Its position relative to its anchors.")
        // Axis 0 is horizontal, 1 vertical.
        .Method("SetSizeWithCurrentAnchors",
                [](RectTransform& r, int axis, float size) {
                    // Needed because the choice below treats whatever is not 0 as vertical:
                    // without the test an axis of 2 or -1 would quietly change the height.
                    if (axis != 0 && axis != 1) {
                        throw ScriptError(
                            "SetSizeWithCurrentAnchors: axis is 0 (horizontal) or "
                            "1 (vertical), got " +
                            std::to_string(axis));
                    }
                    r.SetSizeWithCurrentAnchors(
                        axis == 0 ? RectTransform::Axis::Horizontal : RectTransform::Axis::Vertical,
                        size);
                })
        .Doc("Sets the width (axis 0) or height (axis 1), keeping the anchors.")
        .Method("GetWorldCorners",
                [](RectTransform& r) {
                    // The member fills a caller's array of four. A C++ function cannot return an
                    // array by value, so the corners are copied into a vector, in the order the
                    // member wrote them.
                    Vector3 corners[4];
                    r.GetWorldCorners(corners);
                    return std::vector<Vector3>(corners, corners + 4);
                })
        .Doc("Its four corners in the world, from the bottom left clockwise.");

    ClassBinder<engine::Canvas>(L, "Canvas")
        .Doc("The root of a UI tree, scaled to the screen.")
        .Base<engine::Component>()
        .Property("scaleFactor", [](engine::Canvas& c) { return c.scaleFactor(); })
        .Doc("How much the design size is scaled to fit the screen.")
        .Property("isRootCanvas", [](engine::Canvas& c) { return c.isRootCanvas(); })
        .Doc("True for a canvas with no canvas above it.");
    ClassBinder<engine::CanvasGroup>(L, "CanvasGroup")
        .Doc("Fades a UI subtree and turns its input on or off as a whole.")
        .Base<engine::Component>();
    ClassBinder<engine::LayoutGroup>(L, "LayoutGroup")
        .Doc("Lays out its children in a row, a column or a grid.")
        .Base<engine::Component>();

    // The common base of Image and Text, which get rectTransform and SetVerticesDirty from here
    // and do not bind them again.
    ClassBinder<engine::Graphic>(L, "Graphic")
        .Doc("A drawn UI element (Image, Text).")
        .Base<engine::Component>()
        .Property("rectTransform", [](engine::Graphic& g) { return g.rectTransform(); })
        .Doc("Its RectTransform, or nil.")
        .Method("SetVerticesDirty", [](engine::Graphic& g) { g.SetVerticesDirty(); })
        .Doc("Has the element redrawn next frame.");
    // Reading and writing differ: a getter gives a Sprite or nil, while a setter also takes a
    // name. As a name is resolved only in the next canvas pass, reading the property straight
    // after assigning one need not give the new sprite yet.
    ClassBinder<Image>(L, "Image")
        .Doc("Draws a sprite in the UI.")
        .Base<engine::Graphic>()
        .Property(
            "sprite", [](Image& i) { return SpriteValue(i.sprite()); },
            [](Image& i, SpriteArg s) { AssignSprite(i, s, false); })
        .Doc("The sprite drawn.")
        .Property(
            "overrideSprite", [](Image& i) { return SpriteValue(i.overrideSprite()); },
            [](Image& i, SpriteArg s) { AssignSprite(i, s, true); })
        .Doc("A sprite drawn in place of sprite while set.");
    ClassBinder<engine::Text>(L, "Text").Doc("Draws a text in the UI.").Base<engine::Graphic>();

    // Scripts add to the button's own onClick event, beside listeners that came from elsewhere. No
    // list is kept on the Lua side, so the value can be dropped after AddListener without losing
    // the listener.
    ClassBinder<ButtonClickedEvent>(L, "ButtonClickedEvent")
        .Doc("The click event of a Button: functions called on each click.")
        .Method("AddListener",
                [](ButtonClickedEvent& e, LuaFunction f) {
                    // Done before the button is looked up, so an argument that is not a function
                    // is reported first, even for a destroyed button.
                    auto ref = Keep(std::move(f));
                    // The id travels as a Lua number. A double holds whole numbers exactly up to 2
                    // to the power 53, so an id in that range comes back unchanged to
                    // RemoveListener. The function is called without arguments.
                    return static_cast<double>(e.Get().onClick.AddListener([ref] { ref->Call(); }));
                })
        .Doc("Calls the function on each click; returns an id.")
        .Method("RemoveListener",
                [](ButtonClickedEvent& e, double id) {
                    // Turns the number back into the id type; it should be a value that
                    // AddListener returned for this same button.
                    e.Get().onClick.RemoveListener(static_cast<engine::ListenerId>(id));
                })
        .Doc("Removes the listener with that id.")
        .Method("RemoveAllListeners",
                [](ButtonClickedEvent& e) { e.Get().onClick.RemoveAllListeners(); })
        .Doc("Removes the listeners added at run time (those of the template stay).")
        .Method("Invoke",
                [](ButtonClickedEvent& e) {
                    // Looked up once, for both the event and the object's name. For an object
                    // named Start the text passed along is: Button on 'Start'.
                    Button& b = e.Get();
                    b.onClick.Invoke("Button on '" + b.gameObject().name() + "'");
                })
        .Doc("Calls every listener, as a click would.");
    // Each read of onClick makes a new small value that refers to the button, so two reads give
    // separate values that act on the same list of listeners.
    ClassBinder<Button>(L, "Button")
        .Doc("A UI button.")
        .Base<engine::Component>()
        .Property("onClick", [](Button& b) { return ButtonClickedEvent{&b}; })
        .Doc("Its click event.")
        .Property("isPressed", [](Button& b) { return b.isPressed(); })
        .Doc("True while it is held down.")
        .Method("IsInteractable", [](Button& b) { return b.IsInteractable(); })
        .Doc("True when it takes clicks.");

    ClassBinder<ScrollRectEvent>(L, "ScrollRectEvent")
        .Doc("The change event of a ScrollRect.")
        .Method("AddListener",
                [](ScrollRectEvent& e, LuaFunction f) {
                    auto ref = Keep(std::move(f));
                    // The id is passed as a number, as for the button. Here the lambda also hands
                    // the new position to the script function, as its single Vector2 argument.
                    return static_cast<double>(
                        e.Get().onValueChanged.AddListener([ref](Vector2 p) { ref->Call(p); }));
                })
        .Doc("Calls f(normalizedPosition) whenever the content moves; returns an id.")
        .Method("RemoveAllListeners",
                [](ScrollRectEvent& e) { e.Get().onValueChanged.RemoveAllListeners(); })
        .Doc("Removes the listeners added at run time.");
    // The position can be set as a whole or one axis at a time, each through its own setter of the
    // scroll view. onValueChanged gives a fresh wrapper on each read, as Button.onClick does.
    ClassBinder<ScrollRect>(L, "ScrollRect")
        .Doc("A scrolled view of content larger than its rectangle.")
        .Base<engine::Component>()
        .Property(
            "velocity", [](ScrollRect& s) { return s.velocity(); },
            [](ScrollRect& s, Vector2 v) { s.SetVelocity(v); })
        .Doc("The content's speed after a drag, in units a second.")
        .Property(
            "normalizedPosition", [](ScrollRect& s) { return s.normalizedPosition(); },
            [](ScrollRect& s, Vector2 p) { s.SetNormalizedPosition(p); })
        .Doc("The scroll position, (0, 0) bottom left to (1, 1) top right.")
        .Property(
            "horizontalNormalizedPosition",
            [](ScrollRect& s) { return s.horizontalNormalizedPosition(); },
            [](ScrollRect& s, float v) { s.SetHorizontalNormalizedPosition(v); })
        .Doc("The horizontal scroll position, 0 to 1.")
        .Property(
            "verticalNormalizedPosition",
            [](ScrollRect& s) { return s.verticalNormalizedPosition(); },
            [](ScrollRect& s, float v) { s.SetVerticalNormalizedPosition(v); })
        .Doc("The vertical scroll position, 0 to 1.")
        .Property("onValueChanged", [](ScrollRect& s) { return ScrollRectEvent{&s}; })
        .Doc("Its change event.")
        .Property("dragging", [](ScrollRect& s) { return s.dragging(); })
        .Doc("True while the content is dragged.")
        .Method("StopMovement", [](ScrollRect& s) { s.StopMovement(); })
        .Doc("Stops the content's movement at once.")
        // Drags handed over by scripts; the record is the one their handler received.
        .Method("OnBeginDrag",
                [](ScrollRect& s, const PointerEventData& d) {
                    // The script's record arrives as const, so the scroll view works on a copy.
                    // Whatever it writes there is dropped at the end of the call and does not show
                    // in the script's record.
                    PointerEventData copy = d;
                    s.OnBeginDrag(copy);
                })
        .Doc("Starts a drag, as the pointer would.")
        .Method("OnDrag",
                [](ScrollRect& s, const PointerEventData& d) {
                    // Copied afresh for each call, so nothing noted in the record by OnBeginDrag
                    // is carried over; what must last through a drag has to live in the scroll
                    // view itself.
                    PointerEventData copy = d;
                    s.OnDrag(copy);
                })
        .Doc("Drags the content, as the pointer would.")
        .Method("OnEndDrag",
                [](ScrollRect& s, const PointerEventData& d) {
                    // The last of the three calls: a script that hands over a drag passes on its
                    // begin, its moves and then its end, each with the record of that event.
                    PointerEventData copy = d;
                    s.OnEndDrag(copy);
                })
        .Doc("Ends a drag, as the pointer would.");

    // Keeps a list of entries, one event type with its callbacks in each. AddListener extends that
    // list, and Clear empties it completely, including entries that did not come from a script.
    ClassBinder<engine::EventTrigger>(L, "EventTrigger")
        .Doc("Calls functions for the pointer events of its object.")
        .Base<engine::Component>()
        // AddListener("PointerClick", function(eventData) ... end): adds the entry if needed.
        .Method("AddListener",
                [](engine::EventTrigger& t, const std::string& type, LuaFunction f) {
                    // The name is resolved and the function checked before the list is touched, so
                    // a bad argument throws and leaves the triggers as they were.
                    engine::EventTriggerType kind = TriggerType(type);
                    auto ref = Keep(std::move(f));
                    engine::EventTriggerEntry* entry = nullptr;
                    // Takes the first entry of this type. If the list already holds two for the
                    // same type, the new listener joins the earlier one.
                    for (auto& e : t.triggers) {
                        if (e.eventID == kind) {
                            entry = &e;
                            break;
                        }
                    }
                    // The first Drag listener creates the entry and a second one finds it, which
                    // leaves one entry with two callbacks.
                    if (!entry) {
                        entry = &t.triggers.emplace_back();
                        entry->eventID = kind;
                    }
                    // The pointer is used at once and not kept, because adding another entry later
                    // may move the existing ones. The lambda owns a share of the function and lets
                    // CallWithRecord pick the record's class.
                    entry->callback.AddListener(
                        [ref](BaseEventData& data) { CallWithRecord(*ref, data); });
                })
        .Doc(
            "Calls f(eventData) for an event type (\"PointerDown\", \"PointerUp\", "
            "\"PointerClick\", \"BeginDrag\", \"Drag\", \"EndDrag\", ...).")
        .Method("Clear", [](engine::EventTrigger& t) { t.triggers.clear(); })
        .Doc("Removes every entry.");

    // Without a UI system these three tables are not registered at all. Their lambdas capture the
    // raw pointer, so the UI system must stay alive as long as scripts can call them.
    if (ui) {
        ClassBinder<NoInstances>(L, "RectTransformUtility")
            .Doc("Conversions between screen points and UI rectangles.")
            .Static("ScreenPointToWorldPointInRectangle",
                    [ui](const RectTransform& r, Vector2 screen) -> std::optional<Vector3> {
                        // An output variable that the call fills. It is read only after a true
                        // result; a false one becomes nil, so a script does not mistake a miss for
                        // a point.
                        Vector3 world;
                        if (!ui->ScreenPointToWorldPointInRectangle(r, screen, world)) {
                            return std::nullopt;
                        }
                        return world;
                    })
            .Doc("The world point on the rectangle's plane under a screen point, or nil.")
            .Static("ScreenPointToLocalPointInRectangle",
                    [ui](const RectTransform& r, Vector2 screen) -> std::optional<Vector2> {
                        // The same pattern in two dimensions: the value is handed on only when the
                        // conversion succeeded.
                        Vector2 local;
                        if (!ui->ScreenPointToLocalPointInRectangle(r, screen, local)) {
                            return std::nullopt;
                        }
                        return local;
                    })
            .Doc("The rectangle's local point under a screen point, or nil.")
            .Static("RectangleContainsScreenPoint",
                    [ui](const RectTransform& r, Vector2 screen) {
                        return ui->RectangleContainsScreenPoint(r, screen);
                    })
            .Doc("True when the screen point lies inside the rectangle.");
        // Both sizes are asked for on each read, so a resized window shows up without binding
        // again. The cast cuts off a fraction: 1279.6 becomes 1279.
        ClassBinder<NoInstances>(L, "Screen")
            .Doc("The size of the screen (the window).")
            .StaticField("width", [ui] { return static_cast<int>(ui->screenSize().x); })
            .Doc("Width in pixels.")
            .StaticField("height", [ui] { return static_cast<int>(ui->screenSize().y); })
            .Doc("Height in pixels.");
        ClassBinder<NoInstances>(L, "EventSystem")
            .Doc("Routes pointer input to the UI.")
            .Static("IsPointerOverGameObject",
                    [ui](std::optional<int> id) {
                        // A call without an id passes -1, which keeps it apart from a script that
                        // asks for id 0.
                        return ui->eventSystem().IsPointerOverGameObject(id.value_or(-1));
                    })
            .Doc(
                "True when the pointer (the mouse, or the touch with that id) is over a UI object.")
            .Static("SetSelectedGameObject",
                    [ui](GameObject* o) { ui->eventSystem().SetSelectedGameObject(o); })
            .Doc("Selects a UI object (nil: none).")
            .StaticField("currentSelectedGameObject",
                         [ui] { return ui->eventSystem().currentSelectedGameObject(); })
            .Doc("The selected UI object, or nil.");
    }
}

}  // namespace

// Runs the three binding steps; ui may be null, which leaves out only the tables at the end of
// BindComponents. Sprite.rect returns a Rect, whose class is registered in the last step, so
// scripts should run only after this function has finished.
void BindUi(lua_State* L, engine::UiSystem* ui) {
    BindEventRecords(L);
    BindAssets(L);
    BindComponents(L, ui);
}

}  // namespace luahost
