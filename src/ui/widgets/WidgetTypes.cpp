/*
 * Describes each widget type to the engine's type table: a name, the fields and properties that
 * scenes, templates and scripts may use, and short help texts. Registration decides what survives
 * copying, since a member that is not listed here starts in a copy at its default. The entries
 * therefore hold settings and links between objects, while callbacks, drag state and values worked
 * out at run time are left out. A new setting on a widget has to be added here as well as in its
 * header.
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
        .Field("IsPressDown", &GameEventHandles::IsPressDown)
        .Doc("A flag for the scripts' own use.");
    // These three are registered by name alone, so a template can carry them but none of their
    // members is copied or offered as a field.
    Reflect<LuaUIEvent>("LuaUIEvent");
    Reflect<LuaMonoComponent>("LuaMonoComponent");
    Reflect<EventUtil>("EventUtil");

    // An image first: the fields of Image, then the four corner offsets.
    using Skew = UISkewImage;
    // The casts are needed for members inherited from the image classes: a pointer such as
    // &Skew::filled has the type of the base that declares it, and the cast turns it into a member
    // of UISkewImage, which this entry describes. For functions the cast also picks one overload,
    // such as the fillAmount that reads. Properties go through a getter and a setter, so the
    // sprite is given as a path and the setter does the rest, while fields are written directly.
    // The corner offsets belong to UISkewImage itself and need no cast.
    Reflect<Skew>("UISkewImage")
        .Property("color", static_cast<engine::Color (Skew::*)() const>(&Skew::GetColor),
                  static_cast<void (Skew::*)(engine::Color)>(&Skew::SetColor))
        .Doc("The colour it is drawn in (tints the sprite).")
        .Field("raycastTarget", static_cast<bool Skew::*>(&Skew::raycastTarget))
        .Doc("False lets pointer hits pass through it.")
        .Property("sprite", static_cast<const std::string& (Skew::*)() const>(&Skew::spriteName),
                  static_cast<void (Skew::*)(std::string)>(&Skew::SetSpriteName))
        .Doc("The path of the sprite drawn (\"Texture/ui/button\").")
        .Property("overrideSprite",
                  static_cast<const std::string& (Skew::*)() const>(&Skew::overrideSpriteName),
                  static_cast<void (Skew::*)(std::string)>(&Skew::SetOverrideSpriteName))
        .Doc("The path of a sprite drawn in place of sprite while set.")
        .Field("filled", static_cast<bool Skew::*>(&Skew::filled))
        .Doc("Draws only a part of the sprite (fillAmount of it).")
        .Field("fillMethod", static_cast<engine::Image::FillMethod Skew::*>(&Skew::fillMethod))
        .Doc("How a filled sprite is cut (Horizontal, Vertical, Radial360, ...).")
        .Property("fillAmount", static_cast<float (Skew::*)() const>(&Skew::fillAmount),
                  static_cast<void (Skew::*)(float)>(&Skew::SetFillAmount))
        .Doc("The part of a filled sprite drawn, 0 to 1.")
        .Field("offsetLeftButtom", &UISkewImage::offsetLeftButtom)
        .Doc("The offset of the bottom left corner.")
        .Field("offsetRightButtom", &UISkewImage::offsetRightButtom)
        .Doc("The offset of the bottom right corner.")
        .Field("offsetLeftTop", &UISkewImage::offsetLeftTop)
        .Doc("The offset of the top left corner.")
        .Field("offsetRightTop", &UISkewImage::offsetRightTop)
        .Doc("The offset of the top right corner.");
    // The strings are the names by which scenes and scripts reach the members, so "scorllRect" has
    // to keep its spelling here even if the member is renamed.
    Reflect<CFixGridRect>("CFixGridRect")
        .Field("content", &CFixGridRect::content)
        .Doc("The strip's content, whose x scrolls.")
        .Field("scorllRect", &CFixGridRect::scorllRect)
        .Doc("The strip's scroll view.")
        .Field("itemWidth", &CFixGridRect::itemWidth)
        .Doc("The width of one item (above 0).");

    // A plain struct and not a component, described so that the entries of
    // CUIShowCardsPanel::roleInfo can be filled in and copied.
    engine::ReflectStruct<CLocalCharInfo>("CLocalCharInfo")
        .Field("ID", &CLocalCharInfo::ID)
        .Field("Name", &CLocalCharInfo::Name);
    // m_uiContent is left out: it holds callbacks bound to one panel and one card, and
    // _createRoleCard supplies it after the card has been copied.
    Reflect<CUIPlayedCharCardWidget>("CUIPlayedCharCardWidget")
        .About("One card of the card strip.")
        .Field("RoleIcon", &CUIPlayedCharCardWidget::RoleIcon)
        .Doc("The image of the card's role.")
        .Field("m_CanvasGroup", &CUIPlayedCharCardWidget::m_CanvasGroup)
        .Doc("Shows (alpha 1) or hides (0) the card.");
    // Cards listed in CardsList are reused by Start before new ones are made, and roles listed in
    // roleInfo come ahead of the placeholders that Awake appends. m_beginDrag and
    // m_currentDrapChar belong to a drag in progress and are not listed.
    Reflect<CUIShowCardsPanel>("CUIShowCardsPanel")
        .About(
            "The card panel: a scrolled strip of role cards that can be dragged onto drop targets.")
        .Field("CardsList", &CUIShowCardsPanel::CardsList)
        .Doc("The cards in the strip, in order.")
        .Field("roleInfo", &CUIShowCardsPanel::roleInfo)
        .Doc("The role entries shown, one card each.")
        .Field("Obj_ScrollViewContent", &CUIShowCardsPanel::Obj_ScrollViewContent)
        .Doc("The strip's content; new cards go under it.")
        .Field("m_ScrollRect", &CUIShowCardsPanel::m_ScrollRect)
        .Doc("The strip's scroll view.")
        .Field("m_FixGrid", &CUIShowCardsPanel::m_FixGrid)
        .Doc("The strip's snapping component.");
    // On cards set up by _initContent the component is added in code, which sets the first three
    // fields itself; isVertical then keeps its default of false. The floating copy, its plane,
    // isSelf and the callbacks last for a gesture or are handed over by Init, so they are left
    // out.
    Reflect<CPlayedCardOnDrag>("CPlayedCardOnDrag")
        .About("Drags a card's floating copy, or scrolls the strip, from the card's icon.")
        .Field("dragOnSurfaces", &CPlayedCardOnDrag::dragOnSurfaces)
        .Doc("The floating copy follows the surface under the pointer.")
        .Field("m_ScrollRect", &CPlayedCardOnDrag::m_ScrollRect)
        .Doc("The strip scroll gestures go to.")
        .Field("m_FixGridRect", &CPlayedCardOnDrag::m_FixGridRect)
        .Doc("The snapping called when a scroll gesture ends.")
        .Field("isVertical", &CPlayedCardOnDrag::isVertical)
        .Doc("The strip scrolls vertically (false: horizontally).");
    // normalColor and drapAreaIndex are not listed because OnEnable reads the one from the
    // container image and Start works out the other from the parent's name.
    Reflect<CPlayedCardOnDrop>("CPlayedCardOnDrop")
        .About(
            "A drop target for cards: lights up under a dragged card and shows the dropped "
            "picture.")
        .Field("containerImage", &CPlayedCardOnDrop::containerImage)
        .Doc("The image tinted while a card is over it.")
        .Field("receivingImage", &CPlayedCardOnDrop::receivingImage)
        .Doc("The image that shows the dropped picture.")
        .Field("highlightColor", &CPlayedCardOnDrop::highlightColor)
        .Doc("The tint while a card is over it.");
    Reflect<CIgnoreRayCast>("CIgnoreRayCast")
        .About("Makes the dragged card's copy transparent to pointer hits.");

    Reflect<DUIRayIgnore>("DUIRayIgnore")
        .About("Makes a UI element (and its children) transparent to pointer hits.");
    // The number in the help text repeats the default in the header by hand, as does the one for
    // ShowFPS below; change both together.
    Reflect<SZUIRenderQueue>("SZUIRenderQueue")
        .About("Forces the render queue of its renderer's material.")
        .Field("renderQueue", &SZUIRenderQueue::renderQueue)
        .Doc("The render queue number (3000).")
        .Field("runOnlyOnce", &SZUIRenderQueue::runOnlyOnce)
        .Doc("Applies once, then switches itself off.");
    // The frame count, the start of the window and the last rate are measurements and are not
    // listed, so a copy begins measuring afresh.
    Reflect<ShowFPS>("ShowFPS")
        .About("Shows the frame rate on screen.")
        .Field("UpdateInterval", &ShowFPS::UpdateInterval)
        .Doc("Seconds of one measuring window (0.5).");
    Reflect<GameAdaptation>("GameAdaptation")
        .About("Scales its object to fit screens of other shapes than 1080 x 1920.");
    Reflect<TipsComponent>("TipsComponent").About("Sizes the tips layer to the screen.");
}

}  // namespace luagame
