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
    // Set only when the script passed a Sprite; AssignSprite looks at it first.
    engine::SpritePtr sprite;
    // Used only while `sprite` is null.
    std::string name;
};

// Tells the binder how to read a SpriteArg from the stack. Check converts or throws, Match only
// rates the value, and the two must accept the same values. It has to stand before BindComponents,
// whose sprite setters take a SpriteArg.
template <>
struct Stack<SpriteArg> {
    static constexpr bool kOptional = true;
    static SpriteArg Check(lua_State* L, int index) {
        // A missing argument and nil leave both members empty, which AssignSprite passes on as an
        // empty name.
        if (lua_isnoneornil(L, index)) {
            return {};
        }
        // Tests the exact type, so a number is not taken as a name; it goes on to the type error.
        if (lua_type(L, index) == LUA_TSTRING) {
            return {nullptr, lua_tostring(L, index)};
        }
        const detail::ClassInfo* info = detail::InfoAt(L, index);
        // The tag has to match before the userdata is cast to LuaSprite.
        if (!info || info->tag != detail::TagOf<LuaSprite>()) {
            ThrowTypeError(L, index, "Sprite, sprite name or nil");
        }
        // Copies the SpritePtr, so the result does not depend on the userdata staying alive.
        return {static_cast<const LuaSprite*>(lua_touserdata(L, index))->sprite, {}};
    }
    // 2 for a real Sprite, 1 for a name, nil or nothing, 0 for a value that Check would refuse.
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

// Turns an empty pointer into nullopt, so no LuaSprite without a sprite is made here. The property
// lambdas in BindAssets dereference without a test and depend on that.
std::optional<LuaSprite> SpriteValue(const engine::SpritePtr& sprite) {
    return sprite ? std::optional<LuaSprite>(LuaSprite{sprite}) : std::nullopt;
}

// `override` selects which of the image's two sprites is set. Nil arrives with no sprite and an
// empty name, so it takes the name branch like a string does.
void AssignSprite(Image& image, const SpriteArg& arg, bool override) {
    if (arg.sprite) {
        override ? image.SetOverrideSprite(arg.sprite) : image.SetSprite(arg.sprite);
    } else {
        override ? image.SetOverrideSpriteName(arg.name) : image.SetSpriteName(arg.name);
    }
}

// A script function kept by a listener; released with the listener.
std::shared_ptr<LuaFunction> Keep(LuaFunction f) {
    // Checked when the listener is added, so the script gets the error at its own call and not
    // later, when the event fires.
    if (!f.IsSet()) {
        throw ScriptError("a listener must be a function");
    }
    // Shared ownership lets the capturing lambdas be copied while they all refer to one
    // LuaFunction.
    return std::make_shared<LuaFunction>(std::move(f));
}

// Pushes the record a handler got: pointer records as PointerEventData.
void CallWithRecord(const LuaFunction& f, BaseEventData& data) {
    // The static type passed to Call decides what is pushed, so a pointer record has to be cast
    // down first. Passed as `data`, it would lose its pointer fields for the script.
    if (auto* pointer = dynamic_cast<PointerEventData*>(&data)) {
        f.Call(*pointer);
    } else {
        f.Call(data);
    }
}

// Button.onClick as scripts see it: the button's click event.
struct ButtonClickedEvent {
    // A Ref and not a plain pointer, because a script can keep the event longer than the button
    // lives. Get tests it at each use and throws once the button is gone.
    engine::Ref<Button> button;
    Button& Get() const {
        Button* b = button.Get();
        if (!b) {
            throw ScriptError("Attempt to use the onClick of a destroyed Button");
        }
        return *b;
    }
};

// ScrollRect.onValueChanged as scripts see it, built like ButtonClickedEvent: it holds no
// listeners itself, only the way back to the scroll view that does.
struct ScrollRectEvent {
    engine::Ref<ScrollRect> scroll;
    ScrollRect& Get() const {
        ScrollRect* s = scroll.Get();
        if (!s) {
            throw ScriptError("Attempt to use the onValueChanged of a destroyed ScrollRect");
        }
        return *s;
    }
};

// Looks up the exact, case-sensitive name: "PointerClick" is found, "pointerclick" throws. A new
// event type needs a row here before scripts can name it.
engine::EventTriggerType TriggerType(const std::string& name) {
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

// Binds the records that handlers receive. PointerEventData is bound without a Base here, so it
// repeats `used`, `selectedObject` and `Use` itself; a member added to BaseEventData does not show
// up on pointer records by that alone.
void BindEventRecords(lua_State* L) {
    ClassBinder<RaycastResult>(L, "RaycastResult")
        .Property("gameObject", [](RaycastResult& r) { return r.gameObject.Get(); })
        .Property("depth", [](RaycastResult& r) { return r.depth; })
        .Property("screenPosition", [](RaycastResult& r) { return r.screenPosition; })
        .Property("worldPosition", [](RaycastResult& r) { return r.worldPosition; })
        .Property("isValid", [](RaycastResult& r) { return r.isValid(); });

    // `used` has no setter here; a script changes it through Use().
    ClassBinder<BaseEventData>(L, "BaseEventData")
        .Property("used", [](BaseEventData& d) { return d.used; })
        .Property("selectedObject", [](BaseEventData& d) { return d.selectedObject(); })
        .Method("Use", [](BaseEventData& d) { d.Use(); });

    // A copy of the record: fields written by a script stay in its copy.
    ClassBinder<PointerEventData>(L, "PointerEventData")
        .Field<&PointerEventData::pointerId>("pointerId")
        .Field<&PointerEventData::position>("position")
        .Field<&PointerEventData::delta>("delta")
        .Field<&PointerEventData::pressPosition>("pressPosition")
        .Field<&PointerEventData::scrollDelta>("scrollDelta")
        .Field<&PointerEventData::clickCount>("clickCount")
        .Field<&PointerEventData::clickTime>("clickTime")
        .Field<&PointerEventData::dragging>("dragging")
        .Field<&PointerEventData::eligibleForClick>("eligibleForClick")
        .Field<&PointerEventData::useDragThreshold>("useDragThreshold")
        .Field<&PointerEventData::used>("used")
        .Property("button", [](PointerEventData& d) { return static_cast<int>(d.button); })
        .Property("pointerEnter", [](PointerEventData& d) { return d.pointerEnter.Get(); })
        .Property("pointerPress", [](PointerEventData& d) { return d.pointerPress.Get(); })
        .Property("rawPointerPress", [](PointerEventData& d) { return d.rawPointerPress.Get(); })
        .Property("lastPress", [](PointerEventData& d) { return d.lastPress.Get(); })
        .Property("pointerDrag", [](PointerEventData& d) { return d.pointerDrag.Get(); })
        .Property("pointerCurrentRaycast",
                  [](PointerEventData& d) { return d.pointerCurrentRaycast; })
        .Property("pointerPressRaycast", [](PointerEventData& d) { return d.pointerPressRaycast; })
        .Property("selectedObject", [](PointerEventData& d) { return d.selectedObject(); })
        .Property("hoveredCount",
                  [](PointerEventData& d) { return static_cast<int>(d.hovered.size()); })
        // The objects entered, outermost first; 0-based.
        .Method("GetHovered",
                [](PointerEventData& d, int i) -> GameObject* {
                    // With 3 hovered objects, 0 to 2 are valid and -1 or 3 gives null. The bounds
                    // are tested before the vector is indexed.
                    return i >= 0 && i < static_cast<int>(d.hovered.size()) ? d.hovered[i].Get()
                                                                            : nullptr;
                })
        .Method("IsPointerMoving", [](PointerEventData& d) { return d.IsPointerMoving(); })
        .Method("Use", [](PointerEventData& d) { d.Use(); });
}

// The property lambdas dereference the asset pointers without a test. They rely on the rule that
// an empty asset is not pushed, which code that pushes a LuaTexture or LuaSprite must keep.
void BindAssets(lua_State* L) {
    ClassBinder<LuaTexture>(L, "Texture")
        .Property("name", [](LuaTexture& t) { return t.texture->name; })
        .Property("width", [](LuaTexture& t) { return t.texture->width; })
        .Property("height", [](LuaTexture& t) { return t.texture->height; });
    ClassBinder<LuaSprite>(L, "Sprite")
        .Static("Create",
                [](const LuaTexture& texture) {
                    // The new sprite is built from the same TexturePtr; no pixels are copied.
                    return LuaSprite{engine::Sprite::Whole(texture.texture)};
                })
        .Property("name", [](LuaSprite& s) { return s.sprite->name; })
        .Property("rect",
                  [](LuaSprite& s) {
                      // Built anew at each read, so changing the returned Rect leaves the sprite
                      // as it is.
                      return Rect{s.sprite->x, s.sprite->y, s.sprite->width, s.sprite->height};
                  })
        .Property("pivot", [](LuaSprite& s) { return s.sprite->pivot; })
        .Property("texture", [](LuaSprite& s) -> std::optional<LuaTexture> {
            // A sprite may lack a texture. Returning nullopt keeps an empty LuaTexture away from
            // scripts.
            if (!s.sprite->texture) {
                return std::nullopt;
            }
            return LuaTexture{s.sprite->texture};
        });
}

// Binds base classes before the classes that name them, as with Graphic before Image and Text.
// `ui` may be null, which leaves out the tables at the end. Otherwise their closures keep the raw
// pointer, so the UI system must outlive the Lua state.
void BindComponents(lua_State* L, engine::UiSystem* ui) {
    ClassBinder<Rect>(L, "Rect")
        .Constructor<float, float, float, float>()
        .Field<&Rect::x>("x")
        .Field<&Rect::y>("y")
        .Field<&Rect::width>("width")
        .Field<&Rect::height>("height")
        .Property("xMax", [](Rect& r) { return r.xMax(); })
        .Property("yMax", [](Rect& r) { return r.yMax(); })
        .Property("center", [](Rect& r) { return r.center(); })
        .Method("Contains", [](Rect& r, Vector2 p) { return r.Contains(p); });

    // `rect` and `anchoredPosition` are returned by value. Changing x on the result does not move
    // the transform; the script has to assign a whole vector to `anchoredPosition`.
    ClassBinder<RectTransform>(L, "RectTransform")
        .Base<engine::Component>()
        .Property("rect", [](RectTransform& r) { return r.rect(); })
        .Property(
            "anchoredPosition", [](RectTransform& r) { return r.anchoredPosition(); },
            [](RectTransform& r, Vector2 p) { r.SetAnchoredPosition(p); })
        // Axis 0 is horizontal, 1 vertical.
        .Method("SetSizeWithCurrentAnchors",
                [](RectTransform& r, int axis, float size) {
                    // Without this test the choice below would treat any number except 0 as
                    // vertical, so axis 2 would quietly resize the height.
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
        .Method("GetWorldCorners", [](RectTransform& r) {
            // The engine fills a caller's array of four. It is copied into a vector because a
            // local array cannot be returned.
            Vector3 corners[4];
            r.GetWorldCorners(corners);
            return std::vector<Vector3>(corners, corners + 4);
        });

    ClassBinder<engine::Canvas>(L, "Canvas")
        .Base<engine::Component>()
        .Property("scaleFactor", [](engine::Canvas& c) { return c.scaleFactor(); })
        .Property("isRootCanvas", [](engine::Canvas& c) { return c.isRootCanvas(); });
    ClassBinder<engine::CanvasGroup>(L, "CanvasGroup").Base<engine::Component>();
    ClassBinder<engine::LayoutGroup>(L, "LayoutGroup").Base<engine::Component>();

    // Bound ahead of Image and Text, which take rectTransform and SetVerticesDirty from it.
    ClassBinder<engine::Graphic>(L, "Graphic")
        .Base<engine::Component>()
        .Property("rectTransform", [](engine::Graphic& g) { return g.rectTransform(); })
        .Method("SetVerticesDirty", [](engine::Graphic& g) { g.SetVerticesDirty(); });
    // The two sprite properties differ only in the flag given to AssignSprite. Both getters read
    // the sprite itself, so a name that was assigned is not what comes back.
    ClassBinder<Image>(L, "Image")
        .Base<engine::Graphic>()
        .Property(
            "sprite", [](Image& i) { return SpriteValue(i.sprite()); },
            [](Image& i, SpriteArg s) { AssignSprite(i, s, false); })
        .Property(
            "overrideSprite", [](Image& i) { return SpriteValue(i.overrideSprite()); },
            [](Image& i, SpriteArg s) { AssignSprite(i, s, true); });
    ClassBinder<engine::Text>(L, "Text").Base<engine::Graphic>();

    // A short-lived view of a button's click event. Each read of `onClick` makes a new one, but
    // the listeners live in the Button, so they are shared by all views of it.
    ClassBinder<ButtonClickedEvent>(L, "ButtonClickedEvent")
        .Method("AddListener",
                [](ButtonClickedEvent& e, LuaFunction f) {
                    // Runs before e.Get(), so a bad listener is reported even when the button is
                    // gone as well.
                    auto ref = Keep(std::move(f));
                    // The listener id goes out as a double, which is exact up to 2^53. The lambda
                    // owns a share of the function, so dropping the listener drops that share.
                    return static_cast<double>(e.Get().onClick.AddListener([ref] { ref->Call(); }));
                })
        .Method("RemoveListener",
                [](ButtonClickedEvent& e, double id) {
                    // Takes the number AddListener returned and casts it back to an id.
                    e.Get().onClick.RemoveListener(static_cast<engine::ListenerId>(id));
                })
        .Method("RemoveAllListeners",
                [](ButtonClickedEvent& e) { e.Get().onClick.RemoveAllListeners(); })
        .Method("Invoke", [](ButtonClickedEvent& e) {
            Button& b = e.Get();
            // The text passed along names the object: for one called Play it is "Button on
            // 'Play'".
            b.onClick.Invoke("Button on '" + b.gameObject().name() + "'");
        });
    // `onClick` wraps the button in a Ref, so a script may store the event and use it in a later
    // frame.
    ClassBinder<Button>(L, "Button")
        .Base<engine::Component>()
        .Property("onClick", [](Button& b) { return ButtonClickedEvent{&b}; })
        .Property("isPressed", [](Button& b) { return b.isPressed(); })
        .Method("IsInteractable", [](Button& b) { return b.IsInteractable(); });

    ClassBinder<ScrollRectEvent>(L, "ScrollRectEvent")
        .Method("AddListener",
                [](ScrollRectEvent& e, LuaFunction f) {
                    auto ref = Keep(std::move(f));
                    // Hands the Vector2 from the event on to the script function as its one
                    // argument.
                    return static_cast<double>(
                        e.Get().onValueChanged.AddListener([ref](Vector2 p) { ref->Call(p); }));
                })
        .Method("RemoveAllListeners",
                [](ScrollRectEvent& e) { e.Get().onValueChanged.RemoveAllListeners(); });
    // velocity and normalizedPosition come out as copies, so a script changes them by assigning a
    // whole Vector2. The horizontal and vertical properties take a single number.
    ClassBinder<ScrollRect>(L, "ScrollRect")
        .Base<engine::Component>()
        .Property(
            "velocity", [](ScrollRect& s) { return s.velocity(); },
            [](ScrollRect& s, Vector2 v) { s.SetVelocity(v); })
        .Property(
            "normalizedPosition", [](ScrollRect& s) { return s.normalizedPosition(); },
            [](ScrollRect& s, Vector2 p) { s.SetNormalizedPosition(p); })
        .Property(
            "horizontalNormalizedPosition",
            [](ScrollRect& s) { return s.horizontalNormalizedPosition(); },
            [](ScrollRect& s, float v) { s.SetHorizontalNormalizedPosition(v); })
        .Property(
            "verticalNormalizedPosition",
            [](ScrollRect& s) { return s.verticalNormalizedPosition(); },
            [](ScrollRect& s, float v) { s.SetVerticalNormalizedPosition(v); })
        .Property("onValueChanged", [](ScrollRect& s) { return ScrollRectEvent{&s}; })
        .Property("dragging", [](ScrollRect& s) { return s.dragging(); })
        .Method("StopMovement", [](ScrollRect& s) { s.StopMovement(); })
        // Drags handed over by scripts; the record is the one their handler received.
        .Method("OnBeginDrag",
                [](ScrollRect& s, const PointerEventData& d) {
                    // The engine call gets a copy, so whatever it writes there does not reach the
                    // script's record. OnDrag and OnEndDrag work the same way.
                    PointerEventData copy = d;
                    s.OnBeginDrag(copy);
                })
        .Method("OnDrag",
                [](ScrollRect& s, const PointerEventData& d) {
                    PointerEventData copy = d;
                    s.OnDrag(copy);
                })
        .Method("OnEndDrag", [](ScrollRect& s, const PointerEventData& d) {
            PointerEventData copy = d;
            s.OnEndDrag(copy);
        });

    ClassBinder<engine::EventTrigger>(L, "EventTrigger")
        .Base<engine::Component>()
        // AddListener("PointerClick", function(eventData) ... end): adds the entry if needed.
        .Method("AddListener",
                [](engine::EventTrigger& t, const std::string& type, LuaFunction f) {
                    // The name and the function are both checked before `triggers` is touched, so
                    // a failed call adds no empty entry.
                    engine::EventTriggerType kind = TriggerType(type);
                    auto ref = Keep(std::move(f));
                    engine::EventTriggerEntry* entry = nullptr;
                    for (auto& e : t.triggers) {
                        // The first entry of this type is reused, so several listeners for one
                        // event type added here share a single entry.
                        if (e.eventID == kind) {
                            entry = &e;
                            break;
                        }
                    }
                    if (!entry) {
                        // `entry` points into the container and is used at once. It must not be
                        // kept, since later growth may move the entries.
                        entry = &t.triggers.emplace_back();
                        entry->eventID = kind;
                    }
                    // CallWithRecord picks the record class at the time of the event, so one
                    // listener form serves both pointer and other events.
                    entry->callback.AddListener(
                        [ref](BaseEventData& data) { CallWithRecord(*ref, data); });
                })
        .Method("Clear", [](engine::EventTrigger& t) { t.triggers.clear(); });

    // These tables need the running UI system. Without it they are not created here, and scripts
    // cannot count on the names being there.
    if (ui) {
        ClassBinder<NoInstances>(L, "RectTransformUtility")
            .Static("ScreenPointToWorldPointInRectangle",
                    [ui](const RectTransform& r, Vector2 screen) -> std::optional<Vector3> {
                        Vector3 world;
                        // A false result becomes nullopt, and `world` is then not read. Scripts
                        // get either the point or nil, not a flag and a point.
                        if (!ui->ScreenPointToWorldPointInRectangle(r, screen, world)) {
                            return std::nullopt;
                        }
                        return world;
                    })
            .Static("ScreenPointToLocalPointInRectangle",
                    [ui](const RectTransform& r, Vector2 screen) -> std::optional<Vector2> {
                        Vector2 local;
                        // The same pattern with a Vector2 result; `local` is returned only after
                        // success.
                        if (!ui->ScreenPointToLocalPointInRectangle(r, screen, local)) {
                            return std::nullopt;
                        }
                        return local;
                    })
            .Static("RectangleContainsScreenPoint", [ui](const RectTransform& r, Vector2 screen) {
                return ui->RectangleContainsScreenPoint(r, screen);
            });
        // Read from the UI system at each access, so a new screen size shows at once. The cast
        // drops fractions: 1919.5 reads as 1919.
        ClassBinder<NoInstances>(L, "Screen")
            .StaticField("width", [ui] { return static_cast<int>(ui->screenSize().x); })
            .StaticField("height", [ui] { return static_cast<int>(ui->screenSize().y); });
        ClassBinder<NoInstances>(L, "EventSystem")
            .Static("IsPointerOverGameObject",
                    [ui](std::optional<int> id) {
                        // A call without an id passes -1 to the event system.
                        return ui->eventSystem().IsPointerOverGameObject(id.value_or(-1));
                    })
            .Static("SetSelectedGameObject",
                    [ui](GameObject* o) { ui->eventSystem().SetSelectedGameObject(o); })
            .StaticField("currentSelectedGameObject",
                         [ui] { return ui->eventSystem().currentSelectedGameObject(); });
    }
}

}  // namespace

// Entry point for the UI classes. `ui` may be null: records, assets and components are still
// bound, and only the tables that need the UI system are left out.
void BindUi(lua_State* L, engine::UiSystem* ui) {
    BindEventRecords(L);
    BindAssets(L);
    BindComponents(L, ui);
}

}  // namespace luahost
