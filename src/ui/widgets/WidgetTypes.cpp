/*
 * Builds the type table entries for the widgets: each entry pairs a type name with the fields or
 * properties that data and scripts may reach. Members left out are run-time state, such as
 * callbacks and counters, which the component has to set up again for itself or be given by its
 * owner. A new member that templates must carry needs a line here as well as in its class.
 */
#include "ui/widgets/WidgetTypes.h"

#include "engine/reflect/TypeRegistry.h"
#include "ui/TipsManager.h"
#include "ui/widgets/CFixGridRect.h"
#include "ui/widgets/DUIRayIgnore.h"
#include "ui/widgets/EventUtil.h"
#include "ui/widgets/GameAdaptation.h"
#include "ui/widgets/GameEventHandles.h"
#include "ui/widgets/LuaMonoComponent.h"
#include "ui/widgets/LuaUIEvent.h"
#include "ui/widgets/RoleCards.h"
#include "ui/widgets/SZUIRenderQueue.h"
#include "ui/widgets/ShowFPS.h"
#include "ui/widgets/UISkewImage.h"

namespace luagame {

void RegisterWidgetTypes() {
    using engine::Reflect;
    // The script function fields are not data: a copy starts without them.
    Reflect<GameEventHandles>("GameEventHandles")
        .Field("IsPressDown", &GameEventHandles::IsPressDown);
    // These three are registered by name alone, so none of their fields is carried over to a copy.
    Reflect<LuaUIEvent>("LuaUIEvent");
    Reflect<LuaMonoComponent>("LuaMonoComponent");
    Reflect<EventUtil>("EventUtil");

    // An image first: the fields of Image, then the four corner offsets.
    using Skew = UISkewImage;
    // Members inherited from Image have pointers typed to the base class that declares them; the
    // casts turn them into pointers to members of Skew, and pick the getter or setter signature.
    // The offsets are declared in UISkewImage itself and need no cast. Properties go through their
    // setters, whereas the offsets are written directly, which MeshKey notices.
    Reflect<Skew>("UISkewImage")
        .Property("color", static_cast<engine::Color (Skew::*)() const>(&Skew::GetColor),
                  static_cast<void (Skew::*)(engine::Color)>(&Skew::SetColor))
        .Field("raycastTarget", static_cast<bool Skew::*>(&Skew::raycastTarget))
        .Property("sprite", static_cast<const std::string& (Skew::*)() const>(&Skew::spriteName),
                  static_cast<void (Skew::*)(std::string)>(&Skew::SetSpriteName))
        .Property("overrideSprite",
                  static_cast<const std::string& (Skew::*)() const>(&Skew::overrideSpriteName),
                  static_cast<void (Skew::*)(std::string)>(&Skew::SetOverrideSpriteName))
        .Field("filled", static_cast<bool Skew::*>(&Skew::filled))
        .Field("fillMethod", static_cast<engine::Image::FillMethod Skew::*>(&Skew::fillMethod))
        .Property("fillAmount", static_cast<float (Skew::*)() const>(&Skew::fillAmount),
                  static_cast<void (Skew::*)(float)>(&Skew::SetFillAmount))
        .Field("offsetLeftButtom", &UISkewImage::offsetLeftButtom)
        .Field("offsetRightButtom", &UISkewImage::offsetRightButtom)
        .Field("offsetLeftTop", &UISkewImage::offsetLeftTop)
        .Field("offsetRightTop", &UISkewImage::offsetRightTop);
    Reflect<CFixGridRect>("CFixGridRect")
        .Field("content", &CFixGridRect::content)
        .Field("scorllRect", &CFixGridRect::scorllRect)
        .Field("itemWidth", &CFixGridRect::itemWidth);

    // A plain struct, not a component: it describes the elements of the panel's roleInfo list
    // below.
    engine::ReflectStruct<CLocalCharInfo>("CLocalCharInfo")
        .Field("ID", &CLocalCharInfo::ID)
        .Field("Name", &CLocalCharInfo::Name);
    // m_uiContent holds callbacks and is not listed, so a card made from a template still needs
    // InitContent.
    Reflect<CUIPlayedCharCardWidget>("CUIPlayedCharCardWidget")
        .Field("RoleIcon", &CUIPlayedCharCardWidget::RoleIcon)
        .Field("m_CanvasGroup", &CUIPlayedCharCardWidget::m_CanvasGroup);
    // The drag state, m_beginDrag and m_currentDrapChar, stays out, so a copied panel starts with
    // no drag under way.
    Reflect<CUIShowCardsPanel>("CUIShowCardsPanel")
        .Field("CardsList", &CUIShowCardsPanel::CardsList)
        .Field("roleInfo", &CUIShowCardsPanel::roleInfo)
        .Field("Obj_ScrollViewContent", &CUIShowCardsPanel::Obj_ScrollViewContent)
        .Field("m_ScrollRect", &CUIShowCardsPanel::m_ScrollRect)
        .Field("m_FixGrid", &CUIShowCardsPanel::m_FixGrid);
    // The four callbacks come from Init, and the floating card and its plane belong to one
    // gesture; none of them is listed.
    Reflect<CPlayedCardOnDrag>("CPlayedCardOnDrag")
        .Field("dragOnSurfaces", &CPlayedCardOnDrag::dragOnSurfaces)
        .Field("m_ScrollRect", &CPlayedCardOnDrag::m_ScrollRect)
        .Field("m_FixGridRect", &CPlayedCardOnDrag::m_FixGridRect)
        .Field("isVertical", &CPlayedCardOnDrag::isVertical);
    // normalColor is missing because OnEnable takes it from the container image, and drapAreaIndex
    // because Start reads it from the parent's name.
    Reflect<CPlayedCardOnDrop>("CPlayedCardOnDrop")
        .Field("containerImage", &CPlayedCardOnDrop::containerImage)
        .Field("receivingImage", &CPlayedCardOnDrop::receivingImage)
        .Field("highlightColor", &CPlayedCardOnDrop::highlightColor);
    Reflect<CIgnoreRayCast>("CIgnoreRayCast");

    Reflect<DUIRayIgnore>("DUIRayIgnore");
    Reflect<SZUIRenderQueue>("SZUIRenderQueue")
        .Field("renderQueue", &SZUIRenderQueue::renderQueue)
        .Field("runOnlyOnce", &SZUIRenderQueue::runOnlyOnce);
    // The counters and the font style are left out: Start sets the style and begins a fresh
    // window.
    Reflect<ShowFPS>("ShowFPS").Field("UpdateInterval", &ShowFPS::UpdateInterval);
    Reflect<GameAdaptation>("GameAdaptation");
    Reflect<TipsComponent>("TipsComponent");
}

}  // namespace luagame
