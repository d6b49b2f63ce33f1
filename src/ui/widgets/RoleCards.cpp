/*
 * Fills the strip with role cards and carries a drag from a card's icon to a drop target. Start
 * trims the card list and begins BuildCards, which gives each card its content through
 * _createRoleCard; InitContent then puts a CPlayedCardOnDrag on the icon and hands it the
 * content's callbacks. OnBeginDrag records its choice in isSelf, and OnDrag and OnEndDrag follow
 * it for the rest of the gesture. The callbacks keep the panel's m_currentDrapChar and m_beginDrag
 * up to date. Drop targets do not ask the panel: they read the picture from the dragged object
 * named in the event.
 */
#include "ui/widgets/RoleCards.h"

#include <charconv>
#include <cmath>

#include "engine/core/Scene.h"
#include "engine/log/Log.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/UiSystem.h"
#include "resources/BuiltinResources.h"

namespace luagame {
namespace {

// Null when the scene has no BuiltinResources service; both callers treat that like a template
// that failed to load.
engine::TemplatePtr BuiltinTemplate(engine::Scene& scene, const std::string& path) {
    auto* builtins = scene.Service<BuiltinResources>();
    return builtins ? builtins->LoadTemplate(path) : nullptr;
}

// The nearest object from `object` upwards with an enabled canvas.
engine::GameObject* NearestCanvas(engine::GameObject& object) {
    for (engine::GameObject* o = &object; o; o = o->parent()) {
        if (auto* canvas = o->GetComponent<engine::Canvas>(); canvas && canvas->enabled()) {
            return o;
        }
    }
    return nullptr;
}

}  // namespace

// ---- a card ----

void CUIPlayedCharCardWidget::InitContent(CUIContent uiContent) {
    // The record must be stored first, because _initContent reads it from m_uiContent.
    m_uiContent = std::move(uiContent);
    _initContent();
}

void CUIPlayedCharCardWidget::SetState(bool state) {
    // Only the alpha changes. Deactivating the card instead would disable the drag component on an
    // icon beneath it, and its OnDisable ends the drag in progress.
    if (engine::CanvasGroup* group = m_CanvasGroup.Get()) {
        group->alpha = state ? 1.0f : 0.0f;
    }
}

void CUIPlayedCharCardWidget::_initContent() {
    engine::Image* icon = RoleIcon.Get();
    if (!m_uiContent || !icon) {
        return;
    }
    const CUIContent& content = *m_uiContent;
    if (auto* builtins = scene().Service<BuiltinResources>()) {
        icon->SetSprite(builtins->FindSprite("Texture/" + content.RoleIcon));
    }
    // The handler sits on the icon's object and not on the card's, because GetDropSprite and
    // CreateFloatingCard both look for an Image on the object that takes the drag.
    auto& drag = icon->gameObject().AddComponent<CPlayedCardOnDrag>();
    drag.m_ScrollRect = content.ScrollRectObj;
    drag.dragOnSurfaces = true;
    drag.m_FixGridRect = content.FixGridRect;
    drag.Init(content.RoleInfo, content.BeginDrag, content.EndDrag, content.BeginScroll,
              content.EndScroll);
}

// ---- the panel ----

void CUIShowCardsPanel::Awake() {
    // Entries that roleInfo already holds stay in front: with 3 of them the panel ends up with 23
    // roles, the placeholders numbered 0 to 19 after them.
    for (int i = 0; i < kPlaceholderRoles; ++i) {
        roleInfo.push_back({i, kCardTemplate});
    }
}

void CUIShowCardsPanel::Start() {
    // Surplus cards go from the front: with 25 cards and 20 roles the first five are removed and
    // the sixth becomes index 0. The entry is erased even when its card is already gone, so the
    // loop always ends. This must come before BuildCards, which matches cards to roles by index.
    while (CardsList.size() > roleInfo.size()) {
        if (CUIPlayedCharCardWidget* first = CardsList.front().Get()) {
            scene().DestroyImmediate(first->gameObject());
        }
        CardsList.erase(CardsList.begin());
    }
    StartTask(BuildCards());
}

std::string CUIShowCardsPanel::MissingSetUp() const {
    return Obj_ScrollViewContent ? std::string() : "Obj_ScrollViewContent is not set";
}

engine::Task CUIShowCardsPanel::BuildCards() {
    // A copy, because this task sleeps between batches and roleInfo is public: a change made
    // meanwhile must not disturb the loop or the reference handed to _createRoleCard.
    const std::vector<CLocalCharInfo> roles = roleInfo;
    for (size_t i = 0; i < roles.size(); ++i) {
        _createRoleCard(roles[i], i);
        if ((i + 1) % kCardsPerFrame == 0) {
            // A next-frame wait begun in Start would resume in this frame's task pass;
            // the next batch waits for the frame count itself to move on.
            const engine::Scene* s = &scene();
            const int64_t frame = s->time().frameCount;
            co_await engine::WaitUntil{[s, frame] { return s->time().frameCount > frame; }};
        }
    }
}

void CUIShowCardsPanel::_createRoleCard(const CLocalCharInfo& info, size_t index) {
    CUIPlayedCharCardWidget* card = nullptr;
    // Cards already in the list are reused by position and roles past its end get a new copy. A
    // copy that fails adds nothing to the list, so the roles after it still find their index at or
    // past the end and get copies of their own.
    if (index < CardsList.size()) {
        card = CardsList[index].Get();
        if (!card) {
            return;  // a card of the scene that is gone
        }
    } else {
        engine::TemplatePtr cardTemplate = BuiltinTemplate(scene(), kCardTemplate);
        engine::GameObject* content = Obj_ScrollViewContent.Get();
        engine::GameObject* copy =
            cardTemplate ? cardTemplate->Instantiate(scene(), content) : nullptr;
        if (!copy) {
            engine::Log::Error("有误");
            return;
        }
        copy->SetName(info.Name);
        // The widget must sit on the template's top object. A copy without it is destroyed, or it
        // would stay in the strip with no entry in CardsList.
        card = copy->GetComponent<CUIPlayedCharCardWidget>();
        if (!card) {
            engine::Log::Error("有误");
            scene().Destroy(*copy);
            return;
        }
        copy->transform().SetLocalScale({1, 1, 1});
        CardsList.push_back(card);
    }
    // The callbacks below are kept by the icon's drag component and run much later, so they hold
    // Refs to the panel and the card and check them at each call. The role is captured by value,
    // since info refers to a vector that ends with the BuildCards task.
    engine::Ref<CUIShowCardsPanel> self(this);
    engine::Ref<CUIPlayedCharCardWidget> cardRef(card);
    CUIPlayedCharCardWidget::CUIContent content;
    content.RoleInfo = info;
    content.ScrollRectObj = m_ScrollRect;
    content.FixGridRect = m_FixGrid;
    content.BeginDrag = [self, cardRef, info] {
        if (CUIShowCardsPanel* panel = self.Get()) {
            panel->m_currentDrapChar = info;
            panel->m_beginDrag = true;
        }
        if (CUIPlayedCharCardWidget* c = cardRef.Get()) {
            c->SetState(false);
        }
    };
    content.EndDrag = [self, cardRef] {
        if (CUIShowCardsPanel* panel = self.Get()) {
            panel->m_currentDrapChar.reset();
            panel->m_beginDrag = false;
        }
        if (CUIPlayedCharCardWidget* c = cardRef.Get()) {
            c->SetState(true);
        }
    };
    content.BeginScroll = [] {};
    content.EndScroll = [] {};
    card->InitContent(std::move(content));
}

// ---- the gesture on a card ----

void CPlayedCardOnDrag::Init(const CLocalCharInfo&, std::function<void()> beginCallBack,
                             std::function<void()> endCallBack, std::function<void()> beginScroll,
                             std::function<void()> endScroll) {
    m_OnBeginDragCallBack = std::move(beginCallBack);
    m_OnEndDragCallBack = std::move(endCallBack);
    m_OnBeginScroll = std::move(beginScroll);
    m_OnEndScroll = std::move(endScroll);
}

// For a horizontal strip (vertical false) a movement of (3, 10) drags the card and (10, 3)
// scrolls; a vertical strip turns that round. Both comparisons are strict, so (5, 5) scrolls
// either way.
bool CPlayedCardOnDrag::DragsCard(bool vertical, float dx, float dy) {
    return vertical ? std::fabs(dx) > std::fabs(dy) : std::fabs(dx) < std::fabs(dy);
}

void CPlayedCardOnDrag::OnBeginDrag(engine::PointerEventData& eventData) {
    // The pointer's own movement stands for the first touch's.
    if (DragsCard(isVertical, eventData.delta.x, eventData.delta.y)) {
        // Set before the canvas is looked for: with no enabled canvas above the icon the gesture
        // still counts as a card drag, so the strip does not move and no floating copy appears.
        isSelf = true;
        engine::GameObject* canvas = NearestCanvas(gameObject());
        if (!canvas) {
            return;
        }
        // A new child comes last among its siblings, so the copy is drawn on top.
        if (engine::GameObject* copy = CreateFloatingCard(*canvas)) {
            m_DraggingCard = copy;
            // The copy lies right under the pointer. Without the filter it would be hit itself,
            // and the drop targets and surfaces below would not be found.
            copy->AddComponent<CIgnoreRayCast>();
        }
        // The starting plane. With dragOnSurfaces it is replaced as the pointer meets other
        // surfaces; otherwise the canvas serves for the whole gesture.
        m_DraggingPlane = dragOnSurfaces ? gameObject().GetComponent<engine::RectTransform>()
                                         : canvas->GetComponent<engine::RectTransform>();
        SetDraggedPosition(eventData);
        if (m_OnBeginDragCallBack) {
            m_OnBeginDragCallBack();
        }
    } else {
        isSelf = false;
        if (engine::ScrollRect* strip = m_ScrollRect.Get()) {
            strip->OnBeginDrag(eventData);
        }
    }
    if (m_OnBeginScroll) {
        m_OnBeginScroll();
    }
}

engine::GameObject* CPlayedCardOnDrag::CreateFloatingCard(engine::GameObject& canvas) {
    engine::TemplatePtr cardTemplate = BuiltinTemplate(scene(), kFloatingCardTemplate);
    engine::GameObject* copy = cardTemplate ? cardTemplate->Instantiate(scene(), &canvas) : nullptr;
    if (!copy) {
        return nullptr;
    }
    auto* card = copy->GetComponent<CUIPlayedCharCardWidget>();
    if (!card) {
        scene().DestroyImmediate(*copy);
        return nullptr;
    }
    copy->transform().SetLocalScale({1, 1, 1});
    // An empty record gives the copy the default picture and no callbacks or strip. It has to come
    // before the lines below, which put the lifted card's own picture over that default.
    card->InitContent({});
    // The copy shows the picture of the card it was lifted from (the game may dress its
    // cards with pictures of their own); the default picture only when that has none.
    const auto* own = gameObject().GetComponent<engine::Image>();
    engine::Image* shown = card->RoleIcon.Get();
    if (own && own->sprite() && shown) {
        shown->SetSprite(own->sprite());
    }
    return copy;
}

void CPlayedCardOnDrag::SetDraggedPosition(const engine::PointerEventData& data) {
    engine::GameObject* copy = m_DraggingCard.Get();
    if (!copy) {
        return;
    }
    // The plane is kept in m_DraggingPlane, so while the pointer is over nothing, or over an
    // object without a RectTransform, the copy goes on following the last surface.
    if (dragOnSurfaces) {
        if (engine::GameObject* over = data.pointerEnter.Get()) {
            if (auto* rect = over->GetComponent<engine::RectTransform>()) {
                m_DraggingPlane = rect;
            }
        }
    }
    engine::RectTransform* plane = m_DraggingPlane.Get();
    auto* ui = scene().Service<engine::UiSystem>();
    engine::Vector3 world;
    // When the point cannot be mapped onto the plane, the copy stays where it was.
    if (!plane || !ui || !ui->ScreenPointToWorldPointInRectangle(*plane, data.position, world)) {
        return;
    }
    copy->transform().SetPosition(world);
    // Turns the copy to match the plane whatever its parent's rotation: with the plane at 30 and
    // the parent at 10 the local rotation is 20, which adds up to 30 again.
    const engine::Transform* parent = copy->transform().parent();
    const float parentRotation = parent ? parent->rotation() : 0;
    copy->transform().SetLocalRotation(plane->transform().rotation() - parentRotation);
}

void CPlayedCardOnDrag::OnDrag(engine::PointerEventData& eventData) {
    if (isSelf) {
        SetDraggedPosition(eventData);
    } else if (engine::ScrollRect* strip = m_ScrollRect.Get()) {
        strip->OnDrag(eventData);
    }
}

void CPlayedCardOnDrag::OnEndDrag(engine::PointerEventData& eventData) {
    if (isSelf) {
        EndCardDrag();
        return;
    }
    if (engine::ScrollRect* strip = m_ScrollRect.Get()) {
        strip->OnEndDrag(eventData);
    }
    if (CFixGridRect* grid = m_FixGridRect.Get()) {
        grid->OnEndDrag(eventData);
    }
}

void CPlayedCardOnDrag::OnDisable() {
    EndCardDrag();
}

void CPlayedCardOnDrag::EndCardDrag() {
    // The reference is taken and cleared before anything else runs, so an OnDisable that follows
    // OnEndDrag, or comes from within the callback, finds no copy and the end is told once per
    // floating card.
    engine::GameObject* copy = m_DraggingCard.Get();
    m_DraggingCard.Reset();
    if (!copy) {
        return;
    }
    scene().Destroy(*copy);
    if (m_OnEndDragCallBack) {
        m_OnEndDragCallBack();
    }
}

// ---- a drop target ----

void CPlayedCardOnDrop::Start() {
    engine::GameObject* parent = gameObject().parent();
    const std::string name = parent ? parent->name() : std::string();
    int value = 0;
    // The whole name must be a number that fits an int: "12" gives 12 and "-3" gives -3, while
    // "12a" stops before the end and is refused, as are "+3", " 3" and a number too large.
    auto [end, error] = std::from_chars(name.data(), name.data() + name.size(), value);
    if (name.empty() || error != std::errc() || end != name.data() + name.size()) {
        engine::Log::Error("CPlayedCardOnDrop: the parent's name '" + name + "' is no area number");
        drapAreaIndex = -1;
        return;
    }
    drapAreaIndex = value;
}

void CPlayedCardOnDrop::OnEnable() {
    if (engine::Image* container = containerImage.Get()) {
        normalColor = container->GetColor();
    }
}

engine::SpritePtr CPlayedCardOnDrop::GetDropSprite(const engine::PointerEventData& data) {
    engine::GameObject* dragged = data.pointerDrag.Get();
    if (!dragged) {
        return nullptr;
    }
    auto* image = dragged->GetComponent<engine::Image>();
    return image ? image->sprite() : nullptr;
}

void CPlayedCardOnDrop::OnPointerEnter(engine::PointerEventData& data) {
    engine::Image* container = containerImage.Get();
    if (container && GetDropSprite(data)) {
        container->SetColor(highlightColor);
    }
}

void CPlayedCardOnDrop::OnPointerExit(engine::PointerEventData&) {
    if (engine::Image* container = containerImage.Get()) {
        container->SetColor(normalColor);
    }
}

void CPlayedCardOnDrop::OnDrop(engine::PointerEventData& data) {
    // The tint is taken off here as well as in OnPointerExit, whether or not the drop brings a
    // picture.
    if (engine::Image* container = containerImage.Get()) {
        container->SetColor(normalColor);
    }
    engine::Image* receiving = receivingImage.Get();
    engine::SpritePtr sprite = GetDropSprite(data);
    if (receiving && sprite) {
        // Setting the override leaves the image's own sprite in place beneath the dropped picture.
        receiving->SetOverrideSprite(sprite);
    }
}

}  // namespace luagame
