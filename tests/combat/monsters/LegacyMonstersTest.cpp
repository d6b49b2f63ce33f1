// The older monster controllers, selected in the demo's template in place of the
// current kinds: their wider line, attacks from anywhere, arrival tolerances, and the
// way they take skill hits.

#include "combat/monsters/MonstersLegacy.h"

#include <gtest/gtest.h>

#include <nlohmann/json.hpp>

#include "../CombatWorld.h"
#include "combat/CollisionHandle.h"

namespace combat::testing {
namespace {

using State = MonsterController::CharacterState;

// The scene with every use of `current` (component and references) renamed `older`.
std::function<void(std::string&)> Select(const std::string& current, const std::string& older) {
    // The returned function holds its own copies of both names, so it can still run after the
    // arguments given to Select are gone.
    return [=](std::string& text) {
        nlohmann::json scene = nlohmann::json::parse(text);
        std::function<void(nlohmann::json&)> walk = [&](nlohmann::json& j) {
            if (j.is_object()) {
                // The test looks only at the value of "type", wherever it occurs, so a component
                // and the references that carry its kind change together. Renaming only one of
                // them would leave references asking for a kind the scene no longer has.
                if (j.contains("type") && j["type"] == current) {
                    j["type"] = older;
                }
                for (auto& [key, value] : j.items()) {
                    walk(value);
                }
            } else if (j.is_array()) {
                for (auto& e : j) {
                    walk(e);
                }
            }
        };
        walk(scene);
        text = scene.dump();
    };
}

struct LegacyWorld : CombatWorld {
    explicit LegacyWorld(const std::function<void(std::string&)>& edit) : CombatWorld(edit) {
        // One frame runs before the health is written, so nothing that frame sets up on the hero
        // can replace the 1e9.
        Frames(1);
        hero().TotHP = hero().HP = 1e9;
    }
    // The role must be a MonsterController, because the result of the cast is dereferenced as it
    // is.
    MonsterController& Ctl(RoleBase* r) { return *dynamic_cast<MonsterController*>(r); }
};

TEST(LegacyMonstersTest, TheOlderFoxSpawnsFromTheTemplateLinesUpWiderAndAttacksFromAnywhere) {
    engine::CapturedLog log;
    LegacyWorld w(Select("Monster1", "Monster1__"));
    w.monsters().AddMonster(false, 1);
    std::vector<RoleBase*> foxes = w.Living();
    ASSERT_EQ(foxes.size(), 2u);
    ASSERT_NE(dynamic_cast<Monster1__*>(foxes[0]), nullptr) << foxes[0]->TypeName();
    // Gathered over 60 * 8 frames, since IsAttacking may be true for only part of that time and a
    // single look at the end could miss it.
    bool backAttacked = false;
    for (int i = 0; i < 60 * 8; ++i) {
        w.Frames(1);
        backAttacked |= foxes[1]->IsAttacking;
    }
    // Arrived within 0.2 of the place: 1.2 for the front, 2 further for the next.
    EXPECT_NEAR(foxes[0]->LocalX(), 1.2, 0.21);
    EXPECT_NEAR(foxes[1]->LocalX(), 3.2, 0.21);
    EXPECT_TRUE(backAttacked) << "the older fox attacks wherever it stands";
    EXPECT_TRUE(log.Contains(":::::::::::::::状态切换"));
    EXPECT_TRUE(log.Contains(":::::::::::::::fox_attack"));

    // A melee hit shows the attack and, apart, the extra attack.
    w.hero().extraAttackVal = 5;
    w.hero().attackValue = 10;
    // The foxes stand at positive x, so the strike has to go right (2) to count. Both values come
    // off the fox's 100: 100 - 10 - 5 = 85.
    w.monsters().PlayerAttackDirection = 2;
    foxes[0]->BeAttackedHandle(&w.hero());
    EXPECT_EQ(foxes[0]->HP, 85);
    // Only the last two texts are compared, because the seconds of fighting before the hit may
    // have shown others.
    const std::vector<std::string> texts = w.FloatingTextStrings();
    ASSERT_GE(texts.size(), 2u);
    EXPECT_EQ(texts[texts.size() - 2], "-10");
    EXPECT_EQ(texts.back(), "-5");
}

TEST(LegacyMonstersTest, ALethalSkillHitOnTheOlderFoxEndsItWithItsCurrentAnimation) {
    LegacyWorld w(Select("Monster1", "Monster1__"));
    CombatManager::IsGameSuspend = true;
    RoleBase* fox = w.Fox(-4);
    w.Frames(1);
    engine::Ref<RoleBase> ref = fox;
    // An idle monster: its animation runs until it completes.
    w.Ctl(fox).currentState = State::Idle;
    // The pause is lifted for this one call, so the idle animation can start. No frame runs in
    // between, so the fox gets no chance to walk or attack.
    CombatManager::IsGameSuspend = false;
    w.Ctl(fox).HandleStateChanged();
    CombatManager::IsGameSuspend = true;
    engine::GameObject& shot =
        w.engine.scene().CreateGameObject("Shot", &w.monsters().gameObject());
    auto& data = shot.AddComponent<CollisionData>();
    data.attackValue = 500;
    // The hit is handed over directly, so the shot needs no collider. Its 500 is well above the
    // fox's 100.
    w.Ctl(fox).BeSkillAttack(&data);
    EXPECT_TRUE(fox->IsDie);
    EXPECT_EQ(w.Ctl(fox).currentState, State::Death);
    EXPECT_EQ(CombatWorld::Anim(*fox), "fox_idle") << "no death animation is started";
    EXPECT_TRUE(w.Ctl(fox).IsBeSkillGoAttacking(shot.Id()));
    EXPECT_TRUE(w.monsters().MonsterList.empty());
    // The fight is still suspended here, so the removal must follow from the running animation
    // completing and not from the fight going on.
    w.Seconds(1.1);
    EXPECT_FALSE(ref) << "gone when its idle ended";
}

TEST(LegacyMonstersTest, TheOlderMonkeyArrivesWithinTwoAndLoopsItsIdle) {
    LegacyWorld w(Select("Monster2", "Monster2__"));
    w.monsters().AddMonster(false, 6);
    ASSERT_EQ(w.Living().size(), 1u);
    RoleBase* monkey = w.Living()[0];
    ASSERT_NE(dynamic_cast<Monster2__*>(monkey), nullptr);
    EXPECT_NE(dynamic_cast<Monster2*>(monkey), nullptr) << "taken where a monkey is expected";
    w.Frames(1);
    EXPECT_EQ(monkey->MonsterType, 2);
    EXPECT_EQ(monkey->TotHP, 400);
    w.Seconds(8);
    // The front place is 1.2 from the hero, and 1.2 + 2 = 3.2.
    EXPECT_NEAR(monkey->LocalX(), 3.2, 0.05) << "stops 2 short of its place";
    w.Ctl(monkey).currentState = State::Idle;
    w.Ctl(monkey).HandleStateChanged();
    const engine::TrackEntry* entry = monkey->skeletonAnimation->state()->GetCurrent(1);
    ASSERT_NE(entry, nullptr);
    EXPECT_EQ(entry->animationName(), "monkey_idle");
    EXPECT_TRUE(entry->loop);

    // While the fight is paused it changes no animation.
    CombatManager::IsGameSuspend = true;
    // The state is written directly and does become Walk; it is HandleStateChanged that leaves the
    // animation alone during the pause.
    w.Ctl(monkey).currentState = State::Walk;
    w.Ctl(monkey).HandleStateChanged();
    EXPECT_EQ(CombatWorld::Anim(*monkey), "monkey_idle");
}

TEST(LegacyMonstersTest, TheOlderBirdTakesSkillHitsAsStrikesAndCarriesKindOne) {
    LegacyWorld w(Select("Monster3", "Monster3__"));
    CombatManager::IsGameSuspend = true;
    RoleBase* bird = w.Place(w.monsters().monster3.Get(), -3);
    w.Frames(1);
    EXPECT_EQ(bird->TotHP, 1200) << "bird statistics";
    EXPECT_EQ(bird->MonsterType, 1) << "the kind written after them";
    engine::GameObject& shot =
        w.engine.scene().CreateGameObject("Shot", &w.monsters().gameObject());
    auto& data = shot.AddComponent<CollisionData>();
    data.attackValue = 50;
    MonsterController& ctl = w.Ctl(bird);
    // The bird is at -3, on the left, so a strike to the right (2) misses it. With direction 1 the
    // first hit gives 1200 - 50 = 1150, and the second is refused because the strike list was not
    // cleared in between.
    w.monsters().PlayerAttackDirection = 2;
    ctl.BeSkillAttack(&data);
    EXPECT_EQ(bird->HP, 1200) << "the strike's side test applies";
    w.monsters().PlayerAttackDirection = 1;
    ctl.BeSkillAttack(&data);
    ctl.BeSkillAttack(&data);
    EXPECT_EQ(bird->HP, 1150) << "and the strike list";
    EXPECT_FALSE(ctl.IsBeSkillGoAttacking(shot.Id())) << "no skill record";

    // The state setter nobody calls: Death is final, InJured yields only to Death.
    auto& older = dynamic_cast<Monster3__&>(ctl);
    older.currentState = State::InJured;
    // The assignment above goes round the setter to put the bird in InJured. From there Attack is
    // refused and Death accepted, and after Death even Idle is refused.
    older.SetCurrentState(State::Attack);
    EXPECT_EQ(older.currentState, State::InJured);
    older.SetCurrentState(State::Death);
    older.SetCurrentState(State::Idle);
    EXPECT_EQ(older.currentState, State::Death);
}

}  // namespace
}  // namespace combat::testing
