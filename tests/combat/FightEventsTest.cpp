// The fight's event channel, and what the fight publishes on it: a strike with the side
// it went to, a kill, the hero's fall and a level, with the listeners that act on them.

#include "combat/FightEvents.h"

#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <vector>

#include "CombatWorld.h"
#include "combat/CollisionHandle.h"
#include "combat/scenery/ShakeCamera.h"
#include "engine/core/Scene.h"

namespace combat::testing {
namespace {

TEST(FightEventsTest, ListenersHearInOrderUntilRemovedOrTheirOwnerIsGone) {
    engine::Engine engine;
    engine::GameObject& owner = engine.scene().CreateGameObject("Owner");
    FightEvents events;
    std::vector<std::string> heard;
    // With a null owner nothing ties this listener to an object's life, so the returned id is kept
    // as the way to take it out later.
    const uint64_t first = events.Listen<LevelChanged>(nullptr, [&](const LevelChanged& e) {
        heard.push_back("first " + std::to_string(e.level));
    });
    events.Listen<LevelChanged>(&owner, [&](const LevelChanged& e) {
        heard.push_back("owned " + std::to_string(e.level));
    });
    // This listener proves that kinds are kept apart: a LevelChanged that reached it would add a
    // third entry below.
    events.Listen<BestLevelChanged>(
        nullptr, [&](const BestLevelChanged&) { heard.push_back("another kind"); });
    events.Publish(LevelChanged{1});
    EXPECT_EQ(heard, (std::vector<std::string>{"first 1", "owned 1"}));

    heard.clear();
    // The two ways out are tried together: by id for the unowned listener, by the owner's
    // destruction for the other. DestroyImmediate is used because no frame runs here before the
    // next publish.
    events.Channel<LevelChanged>().Remove(first);
    engine.scene().DestroyImmediate(owner);
    events.Publish(LevelChanged{2});
    EXPECT_TRUE(heard.empty()) << "removed, and the owner gone";
    // The count is read after a publish, so the test leaves open whether an ownerless entry goes
    // at the destruction or when the channel is next used.
    EXPECT_EQ(events.Channel<LevelChanged>().size(), 0u) << "both entries dropped";
}

TEST(FightEventsTest, AListenerMayRemoveItselfAndAddAnotherWhileItIsHeard) {
    FightEvents events;
    FightChannel<HeroHurt>& channel = events.Channel<HeroHurt>();
    std::vector<std::string> heard;
    // Declared ahead of Add because the lambda reads it by reference: the id is known only once
    // Add returns, well before the first publish.
    uint64_t once = 0;
    once = channel.Add(nullptr, [&](const HeroHurt&) {
        heard.push_back("once");
        // The lambda still uses its captures after this call, so the channel must keep a running
        // listener alive until it returns, even once it is removed.
        channel.Remove(once);
        channel.Add(nullptr, [&](const HeroHurt&) { heard.push_back("added"); });
    });
    channel.Add(nullptr, [&](const HeroHurt&) { heard.push_back("kept"); });
    events.Publish(HeroHurt{});
    EXPECT_EQ(heard, (std::vector<std::string>{"once", "kept"})) << "the new one waits";
    heard.clear();
    events.Publish(HeroHurt{});
    // The listener added during the first publish takes its place at the end, behind those already
    // there.
    EXPECT_EQ(heard, (std::vector<std::string>{"kept", "added"}));
}

// The demo's fight with the monsters standing still, and the events it published.
struct HeardWorld : CombatWorld {
    // The pause is set after the base constructor, which clears the static flag, and after the
    // first frame. The next world's constructor clears it again, so it does not leak between
    // tests.
    HeardWorld() {
        Frames(1);
        CombatManager::IsGameSuspend = true;
        FightEvents& events = services->events();
        events.Listen<HitLanded>(nullptr, [this](const HitLanded& e) { hits.push_back(e); });
        events.Listen<MonsterRemoved>(nullptr,
                                      [this](const MonsterRemoved& e) { removed.push_back(e); });
        events.Listen<HeroHurt>(nullptr, [this](const HeroHurt& e) { hurts.push_back(e); });
        hud().AddPanelLuaHandle([this](int code, std::optional<int>) { codes.push_back(code); });
    }
    std::vector<HitLanded> hits;
    std::vector<MonsterRemoved> removed;
    std::vector<HeroHurt> hurts;
    std::vector<int> codes;
};

TEST(FightEventsTest, TheHerosSwingCarriesItsSideWhateverTheSharedFieldSays) {
    HeardWorld w;
    Player& hero = w.hero();
    RoleBase* fox = w.Fox(-1.5f);
    w.Frames(1);                   // its stats are set
    fox->TotHP = fox->HP = 10000;  // and it lives through the swing
    const double before = fox->HP;
    w.hud().OnClick(1);
    // A script writes the shared field between the swing and its contact.
    w.monsters().PlayerAttackDirection = 2;
    // The hit comes from a physics contact some frames after the click, so the frames must run
    // until it is heard, up to 60 of them.
    ASSERT_TRUE(w.RunUntil([&] { return !w.hits.empty(); }, 1)) << "the swing landed";
    EXPECT_LT(fox->HP, before);
    EXPECT_EQ(w.hits[0].target, fox);
    // Side 1 is the left, where the fox stands at -1.5. The shared field was set to 2 after the
    // click, so a side read from it at the contact would show up here as 2.
    EXPECT_EQ(w.hits[0].side, 1);
    EXPECT_EQ(w.hits[0].amount, hero.GetAllAttackVal());
    EXPECT_FALSE(w.hits[0].bySkill);
    EXPECT_EQ(w.services->strikesLanded, 1);
    EXPECT_EQ(w.sounds.back(), "2") << "the landed strike's sound";

    // A skill's projectile is heard apart: neither a strike of his nor its sound.
    engine::GameObject& shot =
        w.engine.scene().CreateGameObject("Shot", &w.monsters().gameObject());
    // The projectile's data is handed over directly, with no flight or contact. Its 7 is far from
    // the hero's own attack, so the amount heard below shows which of the two was used.
    auto& data = shot.AddComponent<CollisionData>();
    data.attackValue = 7;
    // The number of sounds is compared, since a second strike sound would leave the last name
    // unchanged.
    const size_t sounds = w.sounds.size();
    dynamic_cast<MonsterBase*>(fox)->BeSkillAttack(&data);
    ASSERT_EQ(w.hits.size(), 2u);
    EXPECT_TRUE(w.hits[1].bySkill);
    EXPECT_EQ(w.hits[1].side, 1);
    EXPECT_EQ(w.hits[1].amount, 7);
    EXPECT_EQ(w.services->strikesLanded, 1);
    EXPECT_EQ(w.sounds.size(), sounds);
}

TEST(FightEventsTest, AKillAndTheHerosFallReachTheRecordTheCameraAndTheHud) {
    HeardWorld w;
    Player& hero = w.hero();
    RoleBase* fox = w.Fox(2);
    // No frame may run between this line and the strike: the fox's first frame sets its stats and
    // would overwrite the 1.
    fox->HP = 1;
    w.monsters().PlayerAttackDirection = 2;
    fox->BeAttackedHandle(&hero);
    ASSERT_EQ(w.removed.size(), 1u);
    EXPECT_EQ(w.removed[0].role, fox);
    EXPECT_TRUE(w.removed[0].isMonster);
    EXPECT_FLOAT_EQ(w.removed[0].x, 2);
    EXPECT_EQ(w.services->kills, 1);
    // Checked before any frame runs, because the shake lasts a few frames and then disables its
    // own component.
    EXPECT_TRUE(w.combat().shakeCamera->enabled()) << "the kill shakes the camera";

    RoleBase* other = w.Fox(-1.5f);
    hero.HP = 10;
    other->attackValue = 25;
    // Set by hand, as the paused fox starts no attack of its own. The hero's handler is then given
    // the fox's attack area, not the fox itself.
    other->IsAttacking = true;
    engine::Transform* area = other->skeletonAnimation->transform().Find("AttackArea");
    ASSERT_NE(area, nullptr);
    hero.BeAttackedHandle(area->gameObject().GetComponent<CollisionHandle>());
    ASSERT_EQ(w.hurts.size(), 1u);
    // The event carries the full 25 of the blow although the hero had only 10 HP left.
    EXPECT_EQ(w.hurts[0].amount, 25);
    EXPECT_TRUE(w.hurts[0].died);
    // The hero's fall is published as a MonsterRemoved too. Listeners that count kills must look
    // at isMonster, which is why kills stays at 1 below.
    EXPECT_FALSE(w.removed.back().isMonster) << "the fallen hero leaves the line too";
    EXPECT_EQ(w.services->kills, 1);
    EXPECT_EQ(w.services->deaths, 1);
    w.Seconds(2.1);
    EXPECT_EQ(w.codes.back(), 5) << "the HUD opened the settlement";
}

TEST(FightEventsTest, APartGoneIsNoLongerFoundNorHeard) {
    HeardWorld w;
    ASSERT_NE(w.services->hud(), nullptr);
    ASSERT_NE(w.services->monsters(), nullptr);
    w.engine.scene().DestroyImmediate(w.hud().gameObject());
    EXPECT_EQ(w.services->hud(), nullptr);
    // Registering the panel handler already sent a code, which would hide whether the level start
    // below sends another.
    w.codes.clear();
    w.combat().curLevel = 3;
    w.combat().UpdateCurLevel();  // no HUD to tell: nothing breaks
    EXPECT_TRUE(w.codes.empty());
    // HeardWorld adds no LevelChanged listener of its own, so zero means the HUD's entry went with
    // it.
    EXPECT_EQ(w.services->events().Channel<LevelChanged>().size(), 0u);
}

}  // namespace
}  // namespace combat::testing
