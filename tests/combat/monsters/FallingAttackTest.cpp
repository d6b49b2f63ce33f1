// The monkey's falling attack in the demo's scene: after each monkey attack a warning
// stands for 1 s where the hero was, then the object falls for 0.5 s, hits him once if
// he is still there, and the attack is gone.

#include <gtest/gtest.h>

#include "../SkillWorld.h"
#include "combat/monsters/Monster2Kill.h"
#include "combat/monsters/WarningComp.h"
#include "engine/anim/SkeletonAnimation.h"

namespace combat::testing {
namespace {

// Adds the step the tests share: one monkey is spawned, and the world runs until its first attack
// has dropped something.
struct FallWorld : SkillWorld {
    // A monkey from the right at the hero's side, until its first falling attack drops.
    Monster2Kill* WaitForDrop() {
        monsters().AddMonster(false, 6);
        Monster2Kill* drop = nullptr;
        RunUntil(
            [&] {
                // The drop is searched by name among the manager's children, where the monsters
                // live as well. The result stays null if none appears within 30 s, so callers
                // check it first.
                for (engine::GameObject* child : monsters().gameObject().children()) {
                    if (child->name() == "MonsterKill" && child->activeSelf()) {
                        drop = child->GetComponent<Monster2Kill>();
                    }
                }
                return drop != nullptr;
            },
            30);
        return drop;
    }
};

// Also false when a parent is hidden, which the animation's own active flag would not tell.
bool Shown(const engine::Ref<engine::SkeletonAnimation>& anim) {
    return anim.Get() && anim->gameObject().activeInHierarchy();
}

TEST(FallingAttackTest, WarnsForOneSecondFallsForHalfASecondAndHitsOnce) {
    FallWorld world;
    Player& hero = world.hero();
    // Held as a `Ref`, which reads as null once the object is destroyed; a plain pointer could not
    // be used to ask whether the attack is gone.
    engine::Ref<Monster2Kill> drop = world.WaitForDrop();
    ASSERT_TRUE(drop.Get());
    EXPECT_FLOAT_EQ(drop->transform().localPosition().x, hero.LocalX()) << "where he stood";
    const double hp = hero.HP;
    const double monkeyAttack = world.Living()[0]->attackValue;
    WarningComp& warning = *drop->warningComp.Get();
    engine::Transform& falling = *drop->transAttackObject.Get();

    // The steps stand just beside the limits: 0.9 s is before the end of the 1 s warning, 1.05 s
    // is just into the fall, and 1.55 s is just past its end at 1.5 s.
    world.Seconds(0.9);
    EXPECT_TRUE(Shown(warning.beamAnimation));
    EXPECT_TRUE(Shown(warning.warningAnimation));
    EXPECT_FALSE(falling.gameObject().activeSelf()) << "still warning";
    EXPECT_FALSE(drop->IsAttacking);

    world.Seconds(0.15);
    EXPECT_TRUE(drop->IsAttacking);
    EXPECT_FALSE(Shown(warning.warningAnimation)) << "the sign goes when the fall starts";
    EXPECT_TRUE(Shown(warning.beamAnimation)) << "the beam stays";
    EXPECT_TRUE(falling.gameObject().activeSelf());
    EXPECT_GT(falling.localPosition().y, 10);
    EXPECT_EQ(hero.HP, hp) << "nothing has landed yet";

    world.Seconds(0.5);
    EXPECT_FALSE(drop.Get()) << "gone at the end of its fall";
    EXPECT_EQ(hero.HP, hp - monkeyAttack) << "one hit, though it touched two colliders";
    EXPECT_EQ(world.uses().falls, 1);
    // A destroyed attack left in this list would show up here as a null entry.
    for (const auto& attacker : world.monsters().PlayerBeAttackList) {
        EXPECT_TRUE(attacker.Get()) << "the attack left the hero's hit list before it went";
    }
}

TEST(FallingAttackTest, AHeroWhoStepsAwayIsNotHurt) {
    FallWorld world;
    Player& hero = world.hero();
    engine::Ref<Monster2Kill> drop = world.WaitForDrop();
    ASSERT_TRUE(drop.Get());
    const float spot = drop->transform().localPosition().x;
    // Moved after the drop has fixed its spot, and 3 units is far enough for the fall to miss. It
    // still counts as a fall below.
    hero.transform().SetLocalPosition({spot - 3, 0, 0});
    const double hp = hero.HP;
    world.RunUntil([&] { return !drop.Get(); }, 3);
    EXPECT_FALSE(drop.Get());
    EXPECT_EQ(hero.HP, hp);
    EXPECT_EQ(world.uses().falls, 1);
}

TEST(FallingAttackTest, KillingTheMonkeyAfterTheDropDoesNotStopIt) {
    FallWorld world;
    engine::Ref<Monster2Kill> drop = world.WaitForDrop();
    ASSERT_TRUE(drop.Get());
    RoleBase* monkey = world.Living()[0];
    // With 1 HP the single hit kills. Both directions are set to 2, the side the monkey came from,
    // because the hit is delivered directly and no swing sets them.
    monkey->HP = 1;
    world.hero().curDirection = 2;
    world.monsters().PlayerAttackDirection = 2;
    monkey->BeAttackedHandle(&world.hero());
    EXPECT_TRUE(world.Living().empty()) << "the monkey died";
    world.RunUntil([&] { return !drop.Get(); }, 3);
    EXPECT_EQ(world.uses().falls, 1) << "it fell all the same";
    EXPECT_FALSE(drop.Get());
}

}  // namespace
}  // namespace combat::testing
