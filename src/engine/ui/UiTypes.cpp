/*
 * Describes the UI components to a type registry, so that their members can be found by string
 * name and read or written without compile-time knowledge of the class. One pass goes from enums
 * to plain structs to components, each in a chain of calls. A Field hands over a pointer to the
 * data member itself, while a Property hands over a way to read and a Set method to write. A Doc
 * belongs to the Field or Property just before it, so a new member goes in after its predecessor's
 * Doc, not between the two.
 */
#include "engine/ui/UiTypes.h"

#include "engine/reflect/TypeRegistry.h"
#include "engine/ui/Button.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/CanvasGroup.h"
#include "engine/ui/EventTrigger.h"
#include "engine/ui/Image.h"
#include "engine/ui/LayoutGroup.h"
#include "engine/ui/RectTransform.h"
#include "engine/ui/ScrollRect.h"
#include "engine/ui/Text.h"

namespace engine {
namespace {

// Members declared on Graphic, seen as members of the registered type.
template <class T>
constexpr Color (T::*kGetColor)() const = &Graphic::GetColor;
// A pointer to an inherited member has the type of the class that declares it: &Image::SetColor,
// if inherited, is a pointer to a member of Graphic. Spelling out T in the variable's type
// converts it, so Image and Text hand over pointers to their own members. The conversion is
// implicit and compiles only while Graphic is an accessible, unambiguous and non-virtual base of
// T.
template <class T>
constexpr void (T::*kSetColor)(Color) = &Graphic::SetColor;
// The same conversion for a data member. It goes to Field rather than Property, so there is no
// setter in between.
template <class T>
constexpr bool T::*kRaycastTarget = &Graphic::raycastTarget;

}  // namespace

// Uses the registry that Instance() returns; the overload below does the work and can fill another
// registry just as well.
void RegisterUiTypes() {
    RegisterUiTypes(TypeRegistry::Instance());
}

// Everything goes into r, including the enums, which take it as their last argument instead of
// starting a chain. A new enum or struct belongs above the components, beside the others of its
// kind.
void RegisterUiTypes(TypeRegistry& r) {
    // The strings are the names the registry is given. They are separate from the C++ names, so an
    // enumerator can be renamed in code while its string, which stored data may hold, stays the
    // same.
    ReflectEnum<Image::FillMethod>("FillMethod",
                                   {{"Horizontal", Image::FillMethod::Horizontal},
                                    {"Vertical", Image::FillMethod::Vertical},
                                    {"Radial360", Image::FillMethod::Radial360}},
                                   r);
    // The first half of each name is the row and the second the column, nine combinations in all.
    ReflectEnum<TextAnchor>("TextAnchor",
                            {{"UpperLeft", TextAnchor::UpperLeft},
                             {"UpperCenter", TextAnchor::UpperCenter},
                             {"UpperRight", TextAnchor::UpperRight},
                             {"MiddleLeft", TextAnchor::MiddleLeft},
                             {"MiddleCenter", TextAnchor::MiddleCenter},
                             {"MiddleRight", TextAnchor::MiddleRight},
                             {"LowerLeft", TextAnchor::LowerLeft},
                             {"LowerCenter", TextAnchor::LowerCenter},
                             {"LowerRight", TextAnchor::LowerRight}},
                            r);
    // Registered as LayoutAxis although the C++ type is just Axis inside LayoutGroup: the
    // registered name carries no enclosing class, so it has to say by itself which axis is meant.
    ReflectEnum<LayoutGroup::Axis>(
        "LayoutAxis",
        {{"Horizontal", LayoutGroup::Axis::Horizontal}, {"Vertical", LayoutGroup::Axis::Vertical}},
        r);
    ReflectEnum<ScrollRect::MovementType>("MovementType",
                                          {{"Unrestricted", ScrollRect::MovementType::Unrestricted},
                                           {"Elastic", ScrollRect::MovementType::Elastic},
                                           {"Clamped", ScrollRect::MovementType::Clamped}},
                                          r);
    // Each string is paired with its enumerator and not with a position, so the numeric values
    // come from the enum's declaration. An enumerator added there has no name here until it gets a
    // line of its own.
    ReflectEnum<EventTriggerType>(
        "EventTriggerType",
        {{"PointerEnter", EventTriggerType::PointerEnter},
         {"PointerExit", EventTriggerType::PointerExit},
         {"PointerDown", EventTriggerType::PointerDown},
         {"PointerUp", EventTriggerType::PointerUp},
         {"PointerClick", EventTriggerType::PointerClick},
         {"Drag", EventTriggerType::Drag},
         {"Drop", EventTriggerType::Drop},
         {"Scroll", EventTriggerType::Scroll},
         {"Select", EventTriggerType::Select},
         {"Deselect", EventTriggerType::Deselect},
         {"InitializePotentialDrag", EventTriggerType::InitializePotentialDrag},
         {"BeginDrag", EventTriggerType::BeginDrag},
         {"EndDrag", EventTriggerType::EndDrag}},
        r);
    // The function call a scene can store: the same target, message and argument that Button's
    // onClick lists.
    ReflectStruct<PersistentCall>("PersistentCall", r)
        .Field("target", &PersistentCall::target)
        .Field("message", &PersistentCall::message)
        .Field("argument", &PersistentCall::argument);
    // Four separate sides, so a layout can be inset unevenly; LayoutGroup has a padding member for
    // it.
    ReflectStruct<Padding>("Padding", r)
        .Field("left", &Padding::left)
        .Field("right", &Padding::right)
        .Field("top", &Padding::top)
        .Field("bottom", &Padding::bottom);

    // The registered name callback differs from the C++ member calls. Writing goes through
    // SetCalls, so code that sets the entry by name takes the same path as code that calls the
    // setter.
    ReflectStruct<EventTriggerEntry>("EventTriggerEntry", r)
        .Field("eventID", &EventTriggerEntry::eventID)
        .Property("callback", &EventTriggerEntry::calls, &EventTriggerEntry::SetCalls);

    // Anchors are fractions of the parent and sizeDelta is added to what they span. In a parent
    // 400 wide, anchors at 0.25 and 0.75 span 200, and a sizeDelta of 20 makes the width 220. With
    // both anchors at 0.5 the span is 0, and the width is the sizeDelta alone.
    Reflect<RectTransform>("RectTransform", r)
        .Field("anchorMin", &RectTransform::anchorMin)
        .Doc("The lower left anchor, 0 to 1 of the parent's rectangle.")
        .Field("anchorMax", &RectTransform::anchorMax)
        .Doc("The upper right anchor, 0 to 1 of the parent's rectangle.")
        .Field("pivot", &RectTransform::pivot)
        .Doc("The point it turns and scales about, 0 to 1 of its own rectangle.")
        .Field("sizeDelta", &RectTransform::sizeDelta)
        .Doc("Its size beyond the anchors' rectangle (its size when the anchors meet).");
    // With a reference of 1080 x 1920 on a 2160 x 1920 screen, matching the width (0) gives a
    // scale of 2 and matching the height (1) gives 1; values between fall between those two.
    Reflect<Canvas>("Canvas", r)
        .Field("referenceResolution", &Canvas::referenceResolution)
        .Doc("The design size the UI is laid out for (1080 x 1920).")
        .Field("matchWidthOrHeight", &Canvas::matchWidthOrHeight)
        .Doc("0 scales to fit the width, 1 the height, between them a blend.")
        .Field("sortingOrder", &Canvas::sortingOrder)
        .Doc("Its drawing order among canvases (higher is in front).")
        .Field("overrideSorting", &Canvas::overrideSorting)
        .Doc("A nested canvas sorts by its own order.");
    // interactable and blocksRaycasts are separate switches: the first is about buttons taking
    // clicks, the second about whether pointer hits stop at the subtree at all.
    Reflect<CanvasGroup>("CanvasGroup", r)
        .Field("alpha", &CanvasGroup::alpha)
        .Doc("The opacity of the whole subtree, 0 to 1.")
        .Field("interactable", &CanvasGroup::interactable)
        .Doc("False makes the subtree's buttons ignore clicks.")
        .Field("blocksRaycasts", &CanvasGroup::blocksRaycasts)
        .Doc("False lets pointer hits pass through the subtree.")
        .Field("ignoreParentGroups", &CanvasGroup::ignoreParentGroups)
        .Doc("Ignores the groups above it.");
    // color, sprite, overrideSprite and fillAmount are written through setters; filled, fillMethod
    // and raycastTarget are plain members written in place. Turning a Field into a Property keeps
    // its registered name, so callers by name need no change.
    Reflect<Image>("Image", r)
        .Property("color", kGetColor<Image>, kSetColor<Image>)
        .Doc("The colour it is drawn in.")
        .Field("raycastTarget", kRaycastTarget<Image>)
        .Doc("False lets pointer hits pass through it.")
        .Property("sprite", &Image::spriteName, &Image::SetSpriteName)
        .Doc("The path of the sprite drawn (\"Texture/ui/button\").")
        .Property("overrideSprite", &Image::overrideSpriteName, &Image::SetOverrideSpriteName)
        .Doc("The path of a sprite drawn in place of sprite while set.")
        .Field("filled", &Image::filled)
        .Doc("Draws only a part of the sprite (fillAmount of it).")
        .Field("fillMethod", &Image::fillMethod)
        .Doc("How a filled sprite is cut (Horizontal, Vertical, Radial360, ...).")
        .Property("fillAmount", &Image::fillAmount, &Image::SetFillAmount)
        .Doc("The part of a filled sprite drawn, 0 to 1.");
    // Only color and text have setters here. fontSize, alignment and font are written straight
    // into the member, so no Text method runs when they are set by name.
    Reflect<Text>("Text", r)
        .Property("color", kGetColor<Text>, kSetColor<Text>)
        .Doc("The colour it is drawn in.")
        .Field("raycastTarget", kRaycastTarget<Text>)
        .Doc("False lets pointer hits pass through it.")
        .Property("text", &Text::text, &Text::SetText)
        .Doc("The text shown.")
        .Field("fontSize", &Text::fontSize)
        .Doc("The font size in design pixels.")
        .Field("alignment", &Text::alignment)
        .Doc("Where the text sits in its rectangle (UpperLeft ... LowerRight).")
        .Field("font", &Text::font)
        .Doc("The font's name.");
    // onClick covers just the listeners kept as data, through persistentCalls and
    // SetPersistentCalls.
    Reflect<Button>("Button", r)
        .Field("interactable", &Button::interactable)
        .Doc("False makes it ignore clicks.")
        .Property("onClick", &Button::persistentCalls, &Button::SetPersistentCalls)
        .Doc("The click listeners set in the scene (target, message, argument).");
    // All plain fields. elasticity matters for the Elastic movement type, and decelerationrate for
    // the movement that inertia leaves after a drag.
    Reflect<ScrollRect>("ScrollRect", r)
        .Field("content", &ScrollRect::content)
        .Doc("The content that scrolls.")
        .Field("viewport", &ScrollRect::viewport)
        .Doc("The rectangle the content shows through.")
        .Field("horizontal", &ScrollRect::horizontal)
        .Doc("It scrolls sideways.")
        .Field("vertical", &ScrollRect::vertical)
        .Doc("It scrolls up and down.")
        .Field("movementType", &ScrollRect::movementType)
        .Doc("Unrestricted, Elastic or Clamped at the content's edges.")
        .Field("elasticity", &ScrollRect::elasticity)
        .Doc("How fast Elastic content springs back.")
        .Field("inertia", &ScrollRect::inertia)
        .Doc("The content keeps moving after a drag.")
        .Field("decelerationRate", &ScrollRect::decelerationRate)
        .Doc("How fast that movement slows, per second (0 to 1).")
        .Field("scrollSensitivity", &ScrollRect::scrollSensitivity)
        .Doc("How far a wheel or trackpad scroll moves it.");
    // The list is one field; the names inside each entry come from the EventTriggerEntry
    // registration above.
    Reflect<EventTrigger>("EventTrigger", r)
        .Field("triggers", &EventTrigger::triggers)
        .Doc("Its entries: an event type and the functions it calls.");
    // Uses names registered earlier: LayoutAxis for the direction and Padding for the four insets.
    Reflect<LayoutGroup>("LayoutGroup", r)
        .Field("axis", &LayoutGroup::axis)
        .Doc("Horizontal or vertical.")
        .Field("spacing", &LayoutGroup::spacing)
        .Doc("The space between children.")
        .Field("padding", &LayoutGroup::padding)
        .Doc("The space inside its edges (left, right, top, bottom).")
        .Field("childAlignment", &LayoutGroup::childAlignment)
        .Doc("Where the children sit in its rectangle.")
        .Field("fitContent", &LayoutGroup::fitContent)
        .Doc("Resizes itself to its children.");
}

}  // namespace engine
