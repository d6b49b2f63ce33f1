// The monster controllers in the demo's combat scene: the line on each side, the front
// monster's attacks, the hero's strikes and skill projectiles as hits, death.

#include "combat/monsters/Monsters.h"

#include <gtest/gtest.h>

#include <nlohmann/json.hpp>

#include "../CombatWorld.h"
#include "combat/CollisionHandle.h"
#include "engine/physics/Collider2D.h"

namespace combat::testing {
namespace {

using State = MonsterController::CharacterState;

// For monster roles only: the result of the cast is dereferenced without a test for null.
MonsterController& Ctl(RoleBase* role) {
    return *dynamic_cast<MonsterController*>(role);
}

// The hero cannot die here: the tests watch the monsters.
void Harden(Player& hero) {
    hero.TotHP = hero.HP = 1e9;
}

TEST(MonsterControllerTest, TheFrontMonsterAttacksTheOthersQueueBehindIt) {
    CombatWorld w;
    w.Frames(1);
    Harden(w.hero());
    RoleBase* front = w.Fox(8);
    RoleBase* second = w.Fox(10);
    bool secondAttacked = false;
    bool frontAttacked = false;
    // Seven seconds leave time to arrive and attack. From 8 the way to 1.2 is 6.8: the first 0.8
    // goes at triple speed (7.5 a second), the other 6 at 2.5 a second, about 2.5 seconds
    // together.
    for (int i = 0; i < 60 * 7; ++i) {
        w.Frames(1);
        secondAttacked |= second->IsAttacking;
        frontAttacked |= front->IsAttacking;
    }
    // An exact comparison, unlike the tolerance the older kinds need: the walk must end on the
    // place itself, so the last step may not carry the monster past it.
    EXPECT_FLOAT_EQ(front->LocalX(), 1.2f) << "the front place, never overshot";
    EXPECT_FLOAT_EQ(second->LocalX(), 2.7f) << "1.5 behind";
    EXPECT_TRUE(frontAttacked);
    EXPECT_FALSE(secondAttacked) << "only the front one attacks";
    const double lost = 1e9 - w.hero().HP;
    EXPECT_GE(lost, 200) << "its attacks land on the hero";
    // The remainder shows that the loss is made of whole hits of 100, however many landed in the
    // time.
    EXPECT_EQ(std::fmod(lost, 100), 0) << "a fox deals its attack value per hit";
    EXPECT_EQ(second->skeletonAnimation->flipX(), false) << "right of the hero, facing left";

    // The front one dies: the next takes its place at once.
    w.monsters().PlayerAttackDirection = 2;
    front->BeAttackedHandle(&w.hero());
    // Asked before another frame runs, so the index must already be right when the hit returns.
    // The walk from 2.7 to 1.2 then takes 1.5 / 2.5 = 0.6 seconds, within the second allowed
    // below.
    EXPECT_EQ(w.monsters().GetMonsterIndex(*second), 1);
    w.Seconds(1);
    EXPECT_FLOAT_EQ(second->LocalX(), 1.2f);
}

TEST(MonsterControllerTest, MovesFasterFarFromItsPlaceAndNeverBacksAway) {
    CombatWorld w;
    w.Frames(1);
    Harden(w.hero());
    RoleBase* far = w.Fox(20);
    RoleBase* near = w.Fox(-5);
    RoleBase* close = w.Fox(-0.5f);  // nearer than its place -1.2
    w.Frames(1);
    // Positions are taken after a first frame, so the difference covers exactly one step. The far
    // fox is 20 - 1.2 = 18.8 from its place and should move 3 * 2.5 / 60 = 0.125.
    const float farX = far->LocalX(), nearX = near->LocalX();
    w.Frames(1);
    const float step = 2.5f / 60;
    EXPECT_NEAR(farX - far->LocalX(), 3 * step, 1e-4) << "more than 6 from its place: 3x";
    // -5 is behind the one at -0.5: its place is -2.7, 2.3 away, normal speed.
    EXPECT_NEAR(near->LocalX() - nearX, step, 1e-4);
    bool attacked = false;
    for (int i = 0; i < 180; ++i) {
        w.Frames(1);
        attacked |= close->IsAttacking;
    }
    EXPECT_FLOAT_EQ(close->LocalX(), -0.5f) << "it stays where it is";
    EXPECT_EQ(Ctl(close).monsterTargetX, 0) << "no place was taken";
    EXPECT_TRUE(attacked) << "and attacks from there";
    EXPECT_LT(w.hero().HP, 1e9);
}

// The pause stops the birds from walking and attacking, but hits given to them still take effect,
// so their health changes only through the test's own calls.
struct StrikeWorld : CombatWorld {
    StrikeWorld() {
        Frames(1);
        CombatManager::IsGameSuspend = true;  // the birds stand still
    }
    // A bird's 1200 outlasts several strikes of 100, where a fox would die at the first.
    RoleBase* Bird(float x) { return Place(monsters().monster3.Get(), x); }
};

TEST(MonsterControllerTest, AStrikeHurtsOnlyOnItsSideAndEachMonsterOnce) {
    StrikeWorld w;
    RoleBase* left = w.Bird(-1);
    RoleBase* right = w.Bird(1);
    RoleBase* atHero = w.Bird(0);
    w.Frames(1);
    ASSERT_EQ(left->HP, 1200);
    MonsterManager& m = w.monsters();
    m.PlayerAttackDirection = 1;
    // The same strike is offered to all three, so only their side of the hero decides who is hurt.
    for (RoleBase* b : {left, right, atHero}) {
        b->BeAttackedHandle(&w.hero());
    }
    EXPECT_EQ(left->HP, 1100);
    EXPECT_EQ(right->HP, 1200);
    EXPECT_EQ(atHero->HP, 1200) << "at the hero's x it needs a strike to the right";
    left->BeAttackedHandle(&w.hero());
    EXPECT_EQ(left->HP, 1100) << "one strike hurts once";
    // Four calls have been made and one has landed; the refused ones must leave neither a sound
    // nor a text.
    EXPECT_EQ(w.sounds, std::vector<std::string>{"2"});
    EXPECT_EQ(w.FloatingTextStrings(), std::vector<std::string>{"-100"});
    EXPECT_EQ(Ctl(left).currentState, State::InJured);
    EXPECT_EQ(CombatWorld::Anim(*left), "bird_injured");
    EXPECT_TRUE(left->hitAnimation->gameObject().activeSelf());

    // Without this the strike memory would still refuse the left bird. The other two were never
    // hurt, and now show that x 0 counts as the right side.
    m.ClearMonsterBeAttState();  // the next strike, to the right
    m.PlayerAttackDirection = 2;
    right->BeAttackedHandle(&w.hero());
    atHero->BeAttackedHandle(&w.hero());
    EXPECT_EQ(right->HP, 1100);
    EXPECT_EQ(atHero->HP, 1100);

    // A monster hit while attacking keeps attacking; the spark still plays.
    m.ClearMonsterBeAttState();
    Ctl(right).currentState = State::Attack;
    Ctl(right).HandleStateChanged();
    // Switched off first, so finding it active afterwards proves that this hit turned it on.
    right->hitAnimation->gameObject().SetActive(false);
    right->BeAttackedHandle(&w.hero());
    EXPECT_EQ(Ctl(right).currentState, State::Attack);
    EXPECT_EQ(CombatWorld::Anim(*right), "bird_attack");
    EXPECT_TRUE(right->hitAnimation->gameObject().activeSelf());
    EXPECT_EQ(right->HP, 1000);
}

TEST(MonsterControllerTest, ALethalHitTakesTheMonsterOutAndItsDeathRemovesIt) {
    StrikeWorld w;
    RoleBase* fox = w.Fox(-1);
    w.Frames(1);
    engine::Ref<RoleBase> ref = fox;
    w.monsters().PlayerAttackDirection = 1;
    fox->BeAttackedHandle(&w.hero());
    EXPECT_TRUE(w.monsters().MonsterList.empty()) << "out of the line at the hit";
    EXPECT_EQ(Ctl(fox).currentState, State::Death);
    EXPECT_EQ(CombatWorld::Anim(*fox), "fox_death");
    EXPECT_FALSE(fox->hpSpr->gameObject().activeSelf()) << "no HP bar at 0";
    // Clearing the strike memory leaves the fox's death as the only reason to refuse the second
    // hit. A hit that got through could count the kill twice.
    w.monsters().ClearMonsterBeAttState();
    fox->BeAttackedHandle(&w.hero());
    EXPECT_EQ(w.services->kills, 1) << "a dying monster takes no more hits";
    // The two waits bracket the end of the death animation: the fox is still there after 0.7
    // seconds and gone by 0.9.
    w.Seconds(0.7);
    EXPECT_TRUE(ref) << "the death animation plays out first";
    w.Seconds(0.2);
    EXPECT_FALSE(ref);
}

// A skill projectile as the skills make it: an attack area of the hero's with its values.
engine::GameObject& Projectile(CombatWorld& w, float x, double attack, bool oneTarget) {
    // Made a child of the monsters' object, like the monsters themselves, so the same local x
    // means the same spot for both.
    engine::GameObject& o =
        w.engine.scene().CreateGameObject("Projectile", &w.monsters().gameObject());
    // Kept inactive while it is built and switched on last, so it enters the fight with tag,
    // values and collider complete.
    o.SetActive(false);
    o.SetTag("Player");
    o.transform().SetLocalPosition({x, 0.5f, 0});
    auto& data = o.AddComponent<CollisionData>();
    data.attackValue = attack;
    data.IsAttackOneTarget = oneTarget;
    o.AddComponent<engine::BoxCollider2D>().size = {0.5f, 0.5f};
    auto& handle = o.AddComponent<CollisionHandle>();
    handle.IsAttackArea = true;
    handle.BeCollisionData = &data;
    o.SetActive(true);
    return o;
}

TEST(MonsterControllerTest, SkillProjectilesHitByContactOnceAndOneTargetOnesGo) {
    StrikeWorld w;
    RoleBase* bird = w.Bird(-3);
    w.Frames(1);
    // Held through a Ref, which turns false once the object is destroyed; a plain reference could
    // not be asked afterwards.
    engine::Ref<engine::GameObject> single = &Projectile(w, -3, 50, true);
    w.Frames(2);
    EXPECT_EQ(bird->HP, 1150);
    EXPECT_FALSE(single) << "a one-target projectile goes with its first hit";

    engine::GameObject& piercing = Projectile(w, -3, 70, false);
    w.Frames(2);
    EXPECT_EQ(bird->HP, 1080);
    // Out and in again: anything that once left the monster can no longer hurt it.
    piercing.transform().SetLocalPosition({-10, 0.5f, 0});
    w.Frames(2);
    // Leaving the bird is what puts the projectile's id on record, and that record refuses the
    // second contact below.
    EXPECT_TRUE(Ctl(bird).IsBeSkillGoAttacking(piercing.Id()));
    piercing.transform().SetLocalPosition({-3, 0.5f, 0});
    w.Frames(2);
    EXPECT_EQ(bird->HP, 1080);
    EXPECT_EQ(w.FloatingTextStrings(), (std::vector<std::string>{"-50", "-70"}));

    // Many projectiles later (the gone ones may be forgotten), the one still flying is
    // remembered.
    piercing.transform().SetLocalPosition({-10, 0.5f, 0});
    for (int i = 0; i < 40; ++i) {
        engine::GameObject& other = Projectile(w, -3, 1, false);
        w.Frames(2);
        // Each one is moved out before it is destroyed, so it leaves a record too. Forty hits of 1
        // take the bird from 1080 to 1040.
        other.transform().SetLocalPosition({-10, 0.5f, 0});
        w.Frames(1);
        w.engine.scene().Destroy(other);
        w.Frames(1);
    }
    EXPECT_EQ(bird->HP, 1040);
    piercing.transform().SetLocalPosition({-3, 0.5f, 0});
    w.Frames(2);
    EXPECT_EQ(bird->HP, 1040);
}

// Loads the scene with one of its objects' components edited.
std::function<void(std::string&)> EditComponent(const std::string& object, const std::string& type,
                                                const std::function<void(nlohmann::json&)>& edit) {
    return [=](std::string& text) {
        nlohmann::json scene = nlohmann::json::parse(text);
        std::function<void(nlohmann::json&)> walk = [&](nlohmann::json& o) {
            // Every object with this name is edited, because the walk goes on into the children
            // after a match. Unlike Select, it follows only "children".
            if (o.contains("name") && o["name"] == object && o.contains("components")) {
                for (auto& c : o["components"]) {
                    if (c["type"] == type) {
                        edit(c["fields"]);
                    }
                }
            }
            if (o.contains("children")) {
                for (auto& child : o["children"]) {
                    walk(child);
                }
            }
        };
        walk(scene);
        text = scene.dump();
    };
}

TEST(MonsterControllerTest, AFoxWithoutSkeletonOrHpBarStillWalksAndTakesHits) {
    // Capturing starts before the world is built, so errors logged while the scene loads are
    // checked as well.
    engine::CapturedLog log;
    CombatWorld w(EditComponent("Fox", "Monster1", [](nlohmann::json& f) {
        f.erase("skeletonAnimation");
        f.erase("hpSpr");
        f.erase("hpTxt");
    }));
    w.Frames(1);
    Harden(w.hero());
    RoleBase* fox = w.Fox(5);
    w.Seconds(2);
    EXPECT_LT(fox->LocalX(), 5);
    w.monsters().PlayerAttackDirection = 2;
    fox->BeAttackedHandle(&w.hero());
    EXPECT_EQ(fox->HP, 0);
    EXPECT_TRUE(w.monsters().MonsterList.empty());
    // With no skeleton there is no death animation to wait for; this second lets the removal run
    // and log anything it would.
    w.Seconds(1);
    for (const auto& e : log.Entries()) {
        EXPECT_NE(e.level, engine::LogLevel::Error) << e.text;
    }
}

TEST(MonsterControllerTest, MissingHeroReferencesAreLoggedAtSetUpAndTheFightRuns) {
    engine::CapturedLog log;
    CombatWorld w([](std::string& text) {
        // Each call builds an edit and applies it at once to the same text, so the three removals
        // add up.
        EditComponent("Monsters", "MonsterManager",
                      [](nlohmann::json& f) { f.erase("player"); })(text);
        EditComponent("Managers", "CombatManager",
                      [](nlohmann::json& f) { f.erase("player"); })(text);
        EditComponent("Hud", "CombatPanelManager",
                      [](nlohmann::json& f) { f.erase("player"); })(text);
    });
    std::vector<int> levels;
    w.monsters().AddLuaMonsterHandle([&](int level) {
        levels.push_back(level);
        w.monsters().OnAddMonsterList("1|0");
    });
    // Fifteen seconds is ample: 3 before the first level, then from 23 to 1.2 about 2.1 at triple
    // speed and 2.4 at normal speed.
    ASSERT_TRUE(
        w.RunUntil([&] { return w.Living().size() == 2 && w.Living()[0]->LocalX() <= 1.2f; }, 15));
    EXPECT_TRUE(log.Contains(engine::LogLevel::Error, "MonsterManager on Monsters: no hero"));
    EXPECT_TRUE(log.Contains(engine::LogLevel::Error, "CombatManager on Managers: no hero"));
    EXPECT_TRUE(log.Contains(engine::LogLevel::Error, "CombatPanelManager on Hud: no hero"));
    EXPECT_EQ(levels, std::vector<int>{1});
    EXPECT_FLOAT_EQ(w.Living()[0]->LocalX(), 1.2f) << "the line forms around x 0";
    w.Tap(2);  // a tap goes nowhere, quietly
    w.Frames(10);
}

}  // namespace
}  // namespace combat::testing
