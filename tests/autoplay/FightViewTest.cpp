// What the autoplay sees of the fight on the demo's combat scene: each fighter by the HP
// bar drawn over it, the share of HP by the bar's fill, and nothing of a fighter whose bar
// is gone.

#include <gtest/gtest.h>

#include "autoplay/FightView.h"
#include "combat/CombatWorld.h"

namespace autoplay::testing {
namespace {

using combat::testing::CombatWorld;

TEST(FightViewTest, FightersAreSeenByTheirBarsAsDrawn) {
    CombatWorld world;
    world.Frames(1);
    combat::RoleBase* left = world.Fox(-3);
    combat::RoleBase* right = world.Fox(4);
    world.Frames(1);
    combat::Player& hero = world.hero();
    hero.HP = hero.TotHP / 4;
    hero.UpdateHp();
    left->HP = 0;
    left->UpdateHp();

    FightView view;
    view.Look(world.engine.scene());
    ASSERT_NE(view.camera(), nullptr);
    int heroes = 0;
    std::vector<float> monsters;
    bool leftSeen = false;
    for (const FightView::Fighter& f : view.fighters()) {
        if (f.hero) {
            ++heroes;
            EXPECT_TRUE(f.barShown);
            EXPECT_FLOAT_EQ(f.x, hero.transform().position().x);
        } else if (f.object == &left->gameObject()) {
            leftSeen = true;
            EXPECT_FALSE(f.barShown) << "a dead fox's bar is gone";
        } else if (f.barShown) {
            monsters.push_back(f.x);
        }
    }
    EXPECT_EQ(heroes, 1);
    EXPECT_TRUE(leftSeen) << "its shadow still shows";
    EXPECT_EQ(monsters, std::vector<float>{right->transform().position().x});
    EXPECT_NEAR(view.HeroHealth(), 0.25f, 1e-4f);

    hero.HP = 0;
    hero.UpdateHp();
    view.Look(world.engine.scene());
    EXPECT_EQ(view.HeroHealth(), 0) << "he lies dead";
    world.root->SetActive(false);
    view.Look(world.engine.scene());
    EXPECT_TRUE(view.fighters().empty());
    EXPECT_EQ(view.camera(), nullptr);
    EXPECT_EQ(view.HeroHealth(), 1) << "no hero on screen";
}

}  // namespace
}  // namespace autoplay::testing
