#pragma once
// The role card strip: a horizontally scrolling list of cards from which the player drags
// a card onto drop targets. One gesture on a card either scrolls the strip or drags the
// card, decided by its first movement; a dragged card leaves a floating copy under the
// finger and turns invisible in the strip; drop targets light up under a dragged card and
// take its picture when it is dropped. The strip snaps to a whole card (CFixGridRect).
//
//   CUIShowCardsPanel          the panel: 20 placeholder roles, cards built ten a frame
//   CUIPlayedCharCardWidget    one card
//   CPlayedCardOnDrag          the gesture on a card's icon
//   CPlayedCardOnDrop          a drop target, numbered by its parent's name
//   CIgnoreRayCast             lets the pointer through the floating copy

#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "engine/core/Component.h"
#include "engine/core/GameObject.h"
#include "engine/core/Math.h"
#include "engine/core/Ref.h"
#include "engine/task/Task.h"
#include "engine/ui/CanvasGroup.h"
#include "engine/ui/EventHandlers.h"
#include "engine/ui/Image.h"
#include "engine/ui/RectTransform.h"
#include "engine/ui/ScrollRect.h"
#include "ui/widgets/CFixGridRect.h"
#include "ui/widgets/NeedsSetUp.h"

namespace luagame {

// A role entry; what a role is beyond its number and name belongs to the game.
struct CLocalCharInfo {
    int ID = 0;
    std::string Name;
};

class CPlayedCardOnDrag;

class CUIPlayedCharCardWidget : public engine::Component {
public:
    // What a card shows and whom it tells about its gestures.
    struct CUIContent {
        std::string RoleIcon = "RO_lv0";  // picture "Texture/" + RoleIcon
        engine::Ref<engine::ScrollRect> ScrollRectObj;
        engine::Ref<CFixGridRect> FixGridRect;
        CLocalCharInfo RoleInfo;
        std::function<void()> BeginDrag, EndDrag, BeginScroll, EndScroll;
    };

    const char* TypeName() const override { return "CUIPlayedCharCardWidget"; }
    bool WantsUpdate() const override { return false; }

    // Stores the record and applies it: the picture, and the gesture on the icon.
    void InitContent(CUIContent uiContent);
    // Shown (alpha 1) or hidden (alpha 0).
    void SetState(bool state);

    engine::Ref<engine::Image> RoleIcon;
    std::optional<CUIContent> m_uiContent;
    engine::Ref<engine::CanvasGroup> m_CanvasGroup;

private:
    void _initContent();
};

class CUIShowCardsPanel : public engine::Component, public NeedsSetUp {
public:
    static constexpr int kPlaceholderRoles = 20;
    static constexpr int kCardsPerFrame = 10;
    static constexpr const char* kCardTemplate = "ArchitectureMapItem";

    const char* TypeName() const override { return "CUIShowCardsPanel"; }
    bool WantsUpdate() const override { return false; }

    // Appends the 20 placeholder roles.
    void Awake() override;
    // Drops cards beyond the roles, then builds the cards, ten a frame.
    void Start() override;
    // New cards need the strip's content to go into.
    std::string MissingSetUp() const override;

    std::vector<engine::Ref<CUIPlayedCharCardWidget>> CardsList;
    std::vector<CLocalCharInfo> roleInfo;
    engine::Ref<engine::GameObject> Obj_ScrollViewContent;
    engine::Ref<engine::ScrollRect> m_ScrollRect;
    engine::Ref<CFixGridRect> m_FixGrid;
    bool m_beginDrag = false;
    std::optional<CLocalCharInfo> m_currentDrapChar;  // the role being dragged

private:
    engine::Task BuildCards();
    void _createRoleCard(const CLocalCharInfo& info, size_t index);
};

class CPlayedCardOnDrag : public engine::Component,
                          public engine::BeginDragHandler,
                          public engine::DragHandler,
                          public engine::EndDragHandler {
public:
    static constexpr const char* kFloatingCardTemplate = "Prefab/RoleCard";

    const char* TypeName() const override { return "CPlayedCardOnDrag"; }
    bool WantsUpdate() const override { return false; }

    // Keeps the four notifications (the role itself is not kept).
    void Init(const CLocalCharInfo& roleInfo, std::function<void()> beginCallBack,
              std::function<void()> endCallBack, std::function<void()> beginScroll,
              std::function<void()> endScroll);

    // The first movement decides: across the strip drags the card, along it (or exactly
    // diagonal) scrolls the strip.
    void OnBeginDrag(engine::PointerEventData& eventData) override;
    void OnDrag(engine::PointerEventData& eventData) override;
    void OnEndDrag(engine::PointerEventData& eventData) override;
    // A drag whose icon goes (the panel closed or hidden, the card destroyed) gets no end
    // event: it ends here, floating card and all.
    void OnDisable() override;

    // Whether a first movement of (dx, dy) drags the card rather than scrolls.
    static bool DragsCard(bool isVertical, float dx, float dy);

    bool dragOnSurfaces = true;
    engine::Ref<engine::ScrollRect> m_ScrollRect;
    engine::Ref<CFixGridRect> m_FixGridRect;
    engine::Ref<engine::GameObject> m_DraggingCard;
    engine::Ref<engine::RectTransform> m_DraggingPlane;
    bool isVertical = false;
    bool isSelf = false;
    std::function<void()> m_OnBeginDragCallBack, m_OnEndDragCallBack, m_OnBeginScroll,
        m_OnEndScroll;

private:
    engine::GameObject* CreateFloatingCard(engine::GameObject& canvas);
    // Destroys the floating card and, if there was one, tells of the drag's end.
    void EndCardDrag();
    void SetDraggedPosition(const engine::PointerEventData& data);
};

class CPlayedCardOnDrop : public engine::Component,
                          public engine::DropHandler,
                          public engine::PointerEnterHandler,
                          public engine::PointerExitHandler {
public:
    const char* TypeName() const override { return "CPlayedCardOnDrop"; }
    bool WantsUpdate() const override { return false; }

    // Reads the area number from the parent's name (a name that is no number is logged
    // and leaves the target without one, -1).
    void Start() override;
    // Remembers the container's own colour.
    void OnEnable() override;
    void OnDrop(engine::PointerEventData& data) override;
    void OnPointerEnter(engine::PointerEventData& data) override;
    void OnPointerExit(engine::PointerEventData& data) override;

    engine::Ref<engine::Image> containerImage;
    engine::Ref<engine::Image> receivingImage;
    engine::Color normalColor{1, 1, 1, 1};
    engine::Color highlightColor{1, 0.9216f, 0.0157f, 1};
    int drapAreaIndex = -1;

private:
    // The picture of what is dragged: the image on the object that takes the drag.
    static engine::SpritePtr GetDropSprite(const engine::PointerEventData& data);
};

// Makes the pointer pass through its object and children (the floating card).
class CIgnoreRayCast : public engine::Component, public engine::RaycastFilter {
public:
    const char* TypeName() const override { return "CIgnoreRayCast"; }
    bool WantsUpdate() const override { return false; }
    bool IsRaycastLocationValid(engine::Vector2) const override { return false; }
};

}  // namespace luagame
