// The role card strip of the demo panel, opened from its bundle and driven by pointer
// input: the first movement decides between dragging a card and scrolling the strip, a
// dragged card floats over the drop targets, and a scroll comes to rest on a whole card.

#include <gtest/gtest.h>

#include <functional>

#include "UiWorld.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/CanvasGroup.h"
#include "engine/ui/Image.h"
#include "ui/widgets/CFixGridRect.h"
#include "ui/widgets/RoleCards.h"

namespace luagame::testing {
namespace {

// The tests compare a target's colour with this one for exact equality, so the components have to
// be the very floats the drop target uses for its highlight.
constexpr engine::Color kYellow{1, 0.9216f, 0.0157f, 1};

// Each test starts with the "Cards" panel open and its strip at rest. The raw pointers belong to
// the panel opened last, so after ClosePanel they must not be used until OpenPanel has set them
// again.
class RoleCardsTest : public ::testing::Test {
protected:
    void SetUp() override {
        // The packing comes first because CreatePanel loads the panel from the packed bundles.
        w.PackDemoContent();
        OpenPanel();
    }
    void OpenPanel() {
        // Cleared so that the check below proves this call's callback ran, not that a pointer from
        // an earlier panel was left over.
        panel = nullptr;
        w.panels->CreatePanel("Cards", [this](engine::GameObject& p) { panel = &p; });
        // Enough frames for the load and for the cards, which are built ten a frame, so tests
        // begin with all twenty in place.
        w.Frames(4);
        ASSERT_NE(panel, nullptr);
        cards = panel->GetComponent<CUIShowCardsPanel>();
        ASSERT_NE(cards, nullptr);
        content = &panel->transform().Find("Strip/Content")->gameObject();
        grid = panel->transform().Find("Strip")->gameObject().GetComponent<CFixGridRect>();
    }
    // Where card `i`'s icon is on the screen while the strip is at rest at x.
    static engine::Vector2 Icon(int i, float stripX = 0) {
        // The strip's left edge is at -500 and cards are 200 wide, so the first centre lies 100
        // further in. Icon(2) is at x = -500 + 100 + 400 = 0, and with the strip at -200 it is at
        // -200.
        return UiWorld::At(-500 + stripX + 100 + 200 * i, -580);
    }
    // Zero at the start and negative once the strip has scrolled left: -200 means one whole card
    // has gone past the edge.
    float ContentX() const { return content->transform().localPosition().x; }
    engine::Image& Target(int area) {
        return *panel->transform()
                    .Find("Areas/" + std::to_string(area) + "/Target")
                    ->gameObject()
                    .GetComponent<engine::Image>();
    }
    // A dragged card is looked for directly under the UI root, not in the strip. A card already
    // marked for destruction may still be listed there, so it is passed over; tests ask straight
    // after a release, without running a frame.
    engine::GameObject* FloatingCard() {
        for (engine::GameObject* child : w.uiRoot->children()) {
            if (child->name() == "RoleCard" && !child->IsDestroying()) {
                return child;
            }
        }
        return nullptr;
    }

    UiWorld w;
    engine::GameObject* panel = nullptr;
    CUIShowCardsPanel* cards = nullptr;
    engine::GameObject* content = nullptr;
    CFixGridRect* grid = nullptr;
};

TEST_F(RoleCardsTest, TwentyCardsAreBuiltTenAFrame) {
    ASSERT_EQ(cards->roleInfo.size(), 20u);
    EXPECT_EQ(cards->CardsList.size(), 20u);
    EXPECT_EQ(content->children().size(), 20u);
    EXPECT_EQ(content->children()[3]->name(), "ArchitectureMapItem");
    auto* icon = cards->CardsList[0]->RoleIcon.Get();
    ASSERT_NE(icon, nullptr);
    ASSERT_NE(icon->sprite(), nullptr);
    EXPECT_EQ(icon->sprite()->name, "RO_lv0");
    // The drag handler sits on the icon, which is why the tests press at Icon() positions.
    EXPECT_NE(icon->gameObject().GetComponent<CPlayedCardOnDrag>(), nullptr);

    // Built ten a frame: a second panel has ten after its first frame.
    engine::GameObject* second = nullptr;
    w.panels->CreatePanel("Cards", [&](engine::GameObject& p) { second = &p; });
    // The callback's frame is not fixed, so the loop stops at the first frame that has the panel;
    // the card counts below are measured from there.
    for (int i = 0; i < 10 && !second; ++i) {
        w.Frames(1);
    }
    ASSERT_NE(second, nullptr);
    w.Frames(1);
    auto* built = second->GetComponent<CUIShowCardsPanel>();
    EXPECT_EQ(built->CardsList.size(), 10u);
    w.Frames(1);
    EXPECT_EQ(built->CardsList.size(), 20u);
}

TEST_F(RoleCardsTest, AnUpwardFirstMoveDragsTheCardOntoATarget) {
    const engine::Color normal = Target(1).GetColor();
    CUIPlayedCharCardWidget& card = *cards->CardsList[0].Get();
    auto* group = card.m_CanvasGroup.Get();
    w.Press(Icon(0));
    // Straight up, across the direction the strip scrolls, so the gesture picks the card and not
    // the strip.
    w.MoveTo(Icon(0) + engine::Vector2{0, 30});
    ASSERT_TRUE(cards->m_beginDrag);
    ASSERT_TRUE(cards->m_currentDrapChar.has_value());
    EXPECT_EQ(cards->m_currentDrapChar->ID, 0);
    EXPECT_EQ(group->alpha, 0) << "the card hides in the strip while dragged";
    engine::GameObject* floating = FloatingCard();
    ASSERT_NE(floating, nullptr);
    // The floating card is under the pointer all the while, so it must not take the hits meant for
    // the targets beneath it.
    EXPECT_NE(floating->GetComponent<CIgnoreRayCast>(), nullptr);
    EXPECT_EQ(floating, w.uiRoot->children().back()) << "drawn on top";

    // Over area 1 the target lights up; the floating card follows the pointer.
    const engine::Vector2 area1 = UiWorld::At(-340, 40);
    w.MoveTo(area1 + engine::Vector2{0, -40});
    w.MoveTo(area1);
    EXPECT_EQ(Target(1).GetColor(), kYellow);
    // The pointer's canvas point is turned into world space first, because position() is a world
    // position.
    EXPECT_NEAR(floating->transform().position().x,
                w.uiRoot->transform().TransformPoint({-340, 40, 0}).x, 0.5);
    w.Release(area1);
    EXPECT_EQ(Target(1).GetColor(), normal);
    auto* picture = panel->transform()
                        .Find("Areas/1/Target/Picture")
                        ->gameObject()
                        .GetComponent<engine::Image>();
    ASSERT_NE(picture->overrideSprite(), nullptr);
    EXPECT_EQ(picture->overrideSprite()->name, "RO_lv0");
    ASSERT_NE(picture->sprite(), nullptr);
    EXPECT_EQ(picture->sprite()->name, "drop") << "the picture's own sprite stays underneath";
    EXPECT_FALSE(cards->m_beginDrag);
    EXPECT_FALSE(cards->m_currentDrapChar.has_value());
    EXPECT_EQ(group->alpha, 1);
    EXPECT_EQ(FloatingCard(), nullptr);
    // A card drag that ends does not snap the strip.
    EXPECT_EQ(grid->formalPosX, 0);
    EXPECT_EQ(ContentX(), 0);
    EXPECT_EQ(w.tweens.ActiveCount(content->transform()), 0);
}

// A card the game dressed with a picture of its own is lifted and dropped with that
// picture (the floating card does not fall back to the default one).
TEST_F(RoleCardsTest, ADressedCardFloatsAndLandsWithItsOwnPicture) {
    // Only the name matters here, so the sprite has no picture behind it. The name differs from
    // the default "RO_lv0", so falling back to that would show up.
    auto mage = std::make_shared<engine::Sprite>();
    mage->name = "roles/mage";
    cards->CardsList[1]->RoleIcon->SetSprite(mage);
    w.Press(Icon(1));
    w.MoveTo(Icon(1) + engine::Vector2{0, 30});
    engine::GameObject* floating = FloatingCard();
    ASSERT_NE(floating, nullptr);
    const auto* shown = floating->GetComponent<CUIPlayedCharCardWidget>()->RoleIcon.Get();
    ASSERT_NE(shown, nullptr);
    ASSERT_NE(shown->sprite(), nullptr);
    EXPECT_EQ(shown->sprite()->name, "roles/mage");
    const engine::Vector2 area2 = UiWorld::At(0, 40);
    w.MoveTo(area2 + engine::Vector2{0, -40});
    w.MoveTo(area2);
    w.Release(area2);
    auto* picture = panel->transform()
                        .Find("Areas/2/Target/Picture")
                        ->gameObject()
                        .GetComponent<engine::Image>();
    ASSERT_NE(picture->overrideSprite(), nullptr);
    EXPECT_EQ(picture->overrideSprite()->name, "roles/mage");
}

// A card drag that never gets its end (the panel closed or hidden, or the card destroyed
// under the finger) takes its floating card with it, and the panel is no longer dragging.
TEST_F(RoleCardsTest, ADragCutShortLeavesNoFloatingCard) {
    // The cuts read panel and cards when they are called, not when the table is built, so each
    // acts on the panel opened for its own round.
    struct Case {
        const char* what;
        std::function<void()> cut;
    };
    const Case cases[] = {
        {"panel closed", [&] { w.panels->ClosePanel("Cards"); }},
        {"card destroyed", [&] { w.engine.scene().Destroy(cards->CardsList[0]->gameObject()); }},
        {"panel hidden", [&] { panel->SetActive(false); }},
    };
    for (const Case& c : cases) {
        // SetUp has already opened a panel for the first case; later ones replace whatever the
        // previous cut left behind.
        if (&c != &cases[0]) {
            w.panels->ClosePanel("Cards");
            OpenPanel();
        }
        // Some cuts destroy the panel or the card. These references are asked again afterwards,
        // since the raw pointers may then point at nothing.
        engine::Ref<CUIShowCardsPanel> owner(cards);
        engine::Ref<CUIPlayedCharCardWidget> card(cards->CardsList[0].Get());
        w.Press(Icon(0));
        w.MoveTo(Icon(0) + engine::Vector2{0, 30});
        ASSERT_NE(FloatingCard(), nullptr) << c.what;
        ASSERT_TRUE(cards->m_beginDrag) << c.what;
        c.cut();
        w.Frames(2);
        EXPECT_EQ(FloatingCard(), nullptr) << c.what;
        // The pointer is still down after the cut. Moving it over area 1 and letting go there must
        // not bring the floating card back.
        w.MoveTo(UiWorld::At(-340, 40));
        w.Release(UiWorld::At(-340, 40));
        EXPECT_EQ(FloatingCard(), nullptr) << c.what;
        if (CUIShowCardsPanel* stays = owner.Get()) {
            EXPECT_FALSE(stays->m_beginDrag) << c.what;
            EXPECT_FALSE(stays->m_currentDrapChar.has_value()) << c.what;
        }
        if (CUIPlayedCharCardWidget* shown = card.Get()) {
            // Only hiding the panel leaves the card alive. The panel is shown again before the
            // check, as what counts is that the card is visible when the player next sees it.
            panel->SetActive(true);
            EXPECT_EQ(shown->m_CanvasGroup->alpha, 1) << c.what << ": the card shows again";
        }
    }
    // Looks over the whole log once, so it covers all three cuts and the reopening between them.
    for (const auto& entry : w.log.Entries()) {
        EXPECT_NE(entry.level, engine::LogLevel::Error) << entry.text;
    }
}

TEST_F(RoleCardsTest, LeavingATargetRestoresItsOwnColour) {
    const engine::Color normal = Target(2).GetColor();
    w.Press(Icon(1));
    w.MoveTo(Icon(1) + engine::Vector2{0, 30});
    w.MoveTo(UiWorld::At(0, 40));
    EXPECT_EQ(Target(2).GetColor(), kYellow);
    // This point is well above the target, so the pointer leaves it with the card still held, and
    // the release that follows lands on no target.
    w.MoveTo(UiWorld::At(0, 400));
    EXPECT_EQ(Target(2).GetColor(), normal);
    w.Release(UiWorld::At(0, 400));
    EXPECT_EQ(FloatingCard(), nullptr);
}

TEST_F(RoleCardsTest, ASidewaysFirstMoveScrollsAndTheStripSnapsToAWholeCard) {
    // The strip follows from the move that starts the drag: nine moves of 30 carry it
    // 240 to the left, which rests on -200 (less than one and a half cards).
    w.Press(Icon(2));
    for (int step = 1; step <= 9; ++step) {
        w.MoveTo(Icon(2) + engine::Vector2{-30.0f * step, 0});
    }
    EXPECT_FALSE(cards->m_beginDrag);
    EXPECT_EQ(FloatingCard(), nullptr);
    EXPECT_NEAR(ContentX(), -240, 0.5);
    // Let go where the last move ended, so the release adds no travel of its own.
    w.Release(Icon(2) + engine::Vector2{-270, 0});
    // currentPosX holds where the strip was let go and formalPosX where it is to rest; the content
    // itself gets there only over the next moments.
    EXPECT_NEAR(grid->currentPosX, -240, 0.5);
    EXPECT_EQ(grid->formalPosX, -200);
    w.Seconds(0.3);
    EXPECT_NEAR(ContentX(), -200, 0.01);

    // A release exactly half a card past a whole one rounds down (-500 rests on -400); past
    // the half it goes on (-580 rests on -600).
    struct Case {
        int moves;
        float rest;
    };
    // The order matters, as each case starts where the last one rested. The first of the moves
    // only starts the drag: from -200, 11 moves carry 10 x 30 to -500; from -400, 7 moves carry 6
    // x 30 to -580.
    for (const Case& c : {Case{11, -400}, Case{7, -600}}) {
        const float from = ContentX();
        // The strip has moved, so card 2 has to be pressed where it is now.
        const engine::Vector2 start = Icon(2, from);
        w.Press(start);
        for (int step = 1; step <= c.moves; ++step) {
            w.MoveTo(start + engine::Vector2{-30.0f * step, 0});
        }
        w.Release(start + engine::Vector2{-30.0f * c.moves, 0});
        w.Seconds(0.3);
        EXPECT_EQ(grid->formalPosX, c.rest) << "from " << from << ", " << c.moves << " moves";
        EXPECT_NEAR(ContentX(), c.rest, 0.01);
    }
}

TEST_F(RoleCardsTest, AReleasePulledPastTheStartDoesNotSnap) {
    w.Press(Icon(0));
    for (int step = 1; step <= 5; ++step) {
        w.MoveTo(Icon(0) + engine::Vector2{30.0f * step, 0});
    }
    // Only the direction is checked: a positive x means the content was pulled right of its
    // starting place.
    EXPECT_GT(ContentX(), 0);
    w.Release(Icon(0) + engine::Vector2{150, 0});
    EXPECT_GT(grid->currentPosX, 0);
    EXPECT_EQ(grid->formalPosX, 0) << "no snap target was set";
    // With no tween running, the return checked below can't be the grid's doing.
    EXPECT_EQ(w.tweens.ActiveCount(content->transform()), 0);
    w.Seconds(1.5);
    EXPECT_NEAR(ContentX(), 0, 1) << "the strip's own elastic return";
}

TEST(CardGestureTest, TheFirstMovementDecides) {
    struct Case {
        bool vertical;
        float dx, dy;
        bool drags;
    };
    // The card is dragged only if the movement across the strip is strictly the larger; `vertical`
    // tells which way the strip runs. Equal movement scrolls, as with 20,20. Signs don't count:
    // -3,3 and 7,-7 are ties too, though a signed comparison would call them drags.
    for (const Case& c :
         {Case{false, 1, 5, true}, Case{false, 5, 1, false}, Case{false, 20, 20, false},
          Case{false, -3, 3, false}, Case{true, 5, 1, true}, Case{true, 1, 5, false},
          Case{true, 7, -7, false}}) {
        EXPECT_EQ(CPlayedCardOnDrag::DragsCard(c.vertical, c.dx, c.dy), c.drags)
            << c.vertical << " " << c.dx << "," << c.dy;
    }
}

TEST(CardGestureTest, SnapTargets) {
    struct Case {
        float at, rest;
    };
    // With cards 100 wide, -149 and the exact half -150 both rest on -100, and -151 is the first
    // to go on to -200.
    for (const Case& c : {Case{-149, -100}, Case{-150, -100}, Case{-151, -200}, Case{-20, 0},
                          Case{0, 0}, Case{-100, -100}, Case{-1049, -1000}}) {
        EXPECT_EQ(CFixGridRect::SnapTarget(c.at, 100), c.rest) << c.at;
    }
}

TEST(CardPanelTest, CardsBeyondTheRolesGoFirstAndTheRestAreReused) {
    UiWorld w;
    engine::Scene& scene = w.engine.scene();
    // Created inactive, so that the content object and the card list are filled in before the
    // panel first runs; SetActive(true) below starts it.
    engine::GameObject& panel = scene.CreateGameObject("Panel", w.uiRoot, false);
    panel.AddComponent<engine::RectTransform>();
    engine::GameObject& content = scene.CreateGameObject("Content", &panel);
    content.AddComponent<engine::RectTransform>();
    auto& cards = panel.AddComponent<CUIShowCardsPanel>();
    cards.Obj_ScrollViewContent = &content;
    // One card more than the twenty roles, so exactly one has to go. It is taken from the front:
    // Card0 disappears and Card1 becomes the first.
    for (int i = 0; i < 21; ++i) {
        engine::GameObject& card = scene.CreateGameObject("Card" + std::to_string(i), &content);
        card.AddComponent<engine::RectTransform>();
        engine::GameObject& icon = scene.CreateGameObject("Icon", &card);
        icon.AddComponent<engine::RectTransform>();
        auto& widget = card.AddComponent<CUIPlayedCharCardWidget>();
        widget.RoleIcon = &icon.AddComponent<engine::Image>();
        cards.CardsList.push_back(&widget);
    }
    panel.SetActive(true);
    w.Frames(3);
    ASSERT_EQ(cards.CardsList.size(), 20u);
    EXPECT_EQ(content.transform().Find("Card0"), nullptr);
    EXPECT_EQ(content.children().size(), 20u) << "no card was made: all were reused";
    EXPECT_EQ(cards.CardsList[0]->gameObject().name(), "Card1");
    // These cards were made without a drag handler, so finding one on the last card shows that
    // reused cards are fitted out like new ones.
    EXPECT_NE(cards.CardsList[19]->RoleIcon->gameObject().GetComponent<CPlayedCardOnDrag>(),
              nullptr);
}

TEST(CardPanelTest, DropTargetsAreNumberedByTheirParent) {
    UiWorld w;
    engine::Scene& scene = w.engine.scene();
    // A parent's name that is a number becomes the area index; any other name gives -1 and a
    // logged error.
    for (const char* parentName : {"7", "seven"}) {
        engine::GameObject& area = scene.CreateGameObject(parentName, w.uiRoot);
        auto& drop = scene.CreateGameObject("Target", &area).AddComponent<CPlayedCardOnDrop>();
        // The index is read only after a frame has run for the new component.
        w.Frames(1);
        EXPECT_EQ(drop.drapAreaIndex, std::string(parentName) == "7" ? 7 : -1);
    }
    EXPECT_TRUE(w.log.Contains(engine::LogLevel::Error, "the parent's name 'seven'"));
}

}  // namespace
}  // namespace luagame::testing
