/*
 * Tells the type registry how the UI enums, structs and components look from outside: the name of
 * each type, and the named members through which its values are read and written. Enums come
 * first, then the structs, then the components that use them. Plain data members are given as
 * Field. Members with a getter and a setter are given as Property, so a write runs the setter's
 * code. The strings are what stored data refers to, independent of the C++ names beside them.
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
// The initialiser relies on the language's conversion from a pointer to a base member to a pointer
// to a derived member, so T must derive from Graphic, unambiguously and not virtually; another
// type fails to compile.
template <class T>
constexpr void (T::*kSetColor)(Color) = &Graphic::SetColor;
// This points to a data member, not to a function, so it goes to Field while the two above form
// the pair for Property.
template <class T>
constexpr bool T::*kRaycastTarget = &Graphic::raycastTarget;

}  // namespace

void RegisterUiTypes() {
    RegisterUiTypes(TypeRegistry::Instance());
}

// A new enum or struct belongs ahead of the components that use it, as Padding stands ahead of
// LayoutGroup. Both overloads end here, so one list serves the shared registry and a separate one.
void RegisterUiTypes(TypeRegistry& r) {
    ReflectEnum<Image::FillMethod>("FillMethod",
                                   {{"Horizontal", Image::FillMethod::Horizontal},
                                    {"Vertical", Image::FillMethod::Vertical},
                                    {"Radial360", Image::FillMethod::Radial360}},
                                   r);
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
    // The registered name differs from the C++ one: data says LayoutAxis, while the code has Axis
    // nested in LayoutGroup. Changing the string would cut off data that uses it, while renaming
    // the C++ type would not.
    ReflectEnum<LayoutGroup::Axis>(
        "LayoutAxis",
        {{"Horizontal", LayoutGroup::Axis::Horizontal}, {"Vertical", LayoutGroup::Axis::Vertical}},
        r);
    ReflectEnum<ScrollRect::MovementType>("MovementType",
                                          {{"Unrestricted", ScrollRect::MovementType::Unrestricted},
                                           {"Elastic", ScrollRect::MovementType::Elastic},
                                           {"Clamped", ScrollRect::MovementType::Clamped}},
                                          r);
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
    ReflectStruct<PersistentCall>("PersistentCall", r)
        .Field("target", &PersistentCall::target)
        .Field("message", &PersistentCall::message)
        .Field("argument", &PersistentCall::argument);
    ReflectStruct<Padding>("Padding", r)
        .Field("left", &Padding::left)
        .Field("right", &Padding::right)
        .Field("top", &Padding::top)
        .Field("bottom", &Padding::bottom);

    // The member called callback in data is the list that calls() returns and SetCalls() takes.
    ReflectStruct<EventTriggerEntry>("EventTriggerEntry", r)
        .Field("eventID", &EventTriggerEntry::eventID)
        .Property("callback", &EventTriggerEntry::calls, &EventTriggerEntry::SetCalls);

    Reflect<RectTransform>("RectTransform", r)
        .Field("anchorMin", &RectTransform::anchorMin)
        .Field("anchorMax", &RectTransform::anchorMax)
        .Field("pivot", &RectTransform::pivot)
        .Field("sizeDelta", &RectTransform::sizeDelta);
    // The last two fields bear on drawing order: a draw item takes its sortKey from the sorting
    // order of its overriding canvas.
    Reflect<Canvas>("Canvas", r)
        .Field("referenceResolution", &Canvas::referenceResolution)
        .Field("matchWidthOrHeight", &Canvas::matchWidthOrHeight)
        .Field("sortingOrder", &Canvas::sortingOrder)
        .Field("overrideSorting", &Canvas::overrideSorting);
    // The canvas pass carries these values down the tree into the draw items: alpha scales the
    // colour, blocksRaycasts limits raycastTarget, and interactable is passed on as it is.
    Reflect<CanvasGroup>("CanvasGroup", r)
        .Field("alpha", &CanvasGroup::alpha)
        .Field("interactable", &CanvasGroup::interactable)
        .Field("blocksRaycasts", &CanvasGroup::blocksRaycasts)
        .Field("ignoreParentGroups", &CanvasGroup::ignoreParentGroups);
    // Both sprites are registered by name, not as pointers, so data stays free of loaded assets
    // and the UI system's resolver finds the sprite later. The fill amount goes through its
    // setter, while filled and fillMethod are written directly.
    Reflect<Image>("Image", r)
        .Property("color", kGetColor<Image>, kSetColor<Image>)
        .Field("raycastTarget", kRaycastTarget<Image>)
        .Property("sprite", &Image::spriteName, &Image::SetSpriteName)
        .Property("overrideSprite", &Image::overrideSpriteName, &Image::SetOverrideSpriteName)
        .Field("filled", &Image::filled)
        .Field("fillMethod", &Image::fillMethod)
        .Property("fillAmount", &Image::fillAmount, &Image::SetFillAmount);
    // Only color and text pass through setters; fontSize, alignment and font are bare members, so
    // a write to them runs no code of Text.
    Reflect<Text>("Text", r)
        .Property("color", kGetColor<Text>, kSetColor<Text>)
        .Field("raycastTarget", kRaycastTarget<Text>)
        .Property("text", &Text::text, &Text::SetText)
        .Field("fontSize", &Text::fontSize)
        .Field("alignment", &Text::alignment)
        .Field("font", &Text::font);
    // What data calls onClick is the button's list of persistent calls, replaced through its
    // setter.
    Reflect<Button>("Button", r)
        .Field("interactable", &Button::interactable)
        .Property("onClick", &Button::persistentCalls, &Button::SetPersistentCalls);
    Reflect<ScrollRect>("ScrollRect", r)
        .Field("content", &ScrollRect::content)
        .Field("viewport", &ScrollRect::viewport)
        .Field("horizontal", &ScrollRect::horizontal)
        .Field("vertical", &ScrollRect::vertical)
        .Field("movementType", &ScrollRect::movementType)
        .Field("elasticity", &ScrollRect::elasticity)
        .Field("inertia", &ScrollRect::inertia)
        .Field("decelerationRate", &ScrollRect::decelerationRate)
        .Field("scrollSensitivity", &ScrollRect::scrollSensitivity);
    Reflect<EventTrigger>("EventTrigger", r).Field("triggers", &EventTrigger::triggers);
    Reflect<LayoutGroup>("LayoutGroup", r)
        .Field("axis", &LayoutGroup::axis)
        .Field("spacing", &LayoutGroup::spacing)
        .Field("padding", &LayoutGroup::padding)
        .Field("childAlignment", &LayoutGroup::childAlignment)
        .Field("fitContent", &LayoutGroup::fitContent);
}

}  // namespace engine
