// The hero in the demo's combat scene: taps become swings with a hop, a four-step combo
// queue, dodges and the hop cooldown; monster hits, the shield hook, death and the value
// changes the rewards use. Also the older hero, selected in the template.

#include "combat/player/Player.h"

#include <gtest/gtest.h>

#include <algorithm>

#include <nlohmann/json.hpp>

#include "../CombatWorld.h"
#include "combat/CollisionHandle.h"
#include "combat/player/Player_.h"

namespace combat::testing {
namespace {

using State = Player::CharacterState;

// A world in which the monsters stand still and nothing hurts the hero unless asked.
struct HeroWorld : CombatWorld {
    // The edit function gets the scene's JSON text by reference and rewrites it in place, so a
    // test can add a panel or swap the hero's type before the world exists. By default nothing is
    // edited.
    explicit HeroWorld(const std::function<void(std::string&)>& edit = {}) : CombatWorld(edit) {
        Frames(1);
        CombatManager::IsGameSuspend = true;
    }
    // Runs until the hop tween has ended.
    void Hop() { Seconds(0.15); }
    RoleBase* Bird(float x) { return Place(monsters().monster3.Get(), x); }
    // The attack-area relay of a monster (its weapon reach).
    static CollisionHandle* AttackArea(RoleBase& monster) {
        // Tests pass this relay straight to BeAttackedHandle, which lands a hit at a chosen moment
        // although the monsters are suspended. The result is null when the skeleton has no such
        // child, so look it up on a monster that has a weapon reach.
        engine::Transform* area = monster.skeletonAnimation->transform().Find("AttackArea");
        return area ? area->gameObject().GetComponent<CollisionHandle>() : nullptr;
    }
};

// The index names the next combo step. The first tap plays attack1, the queued tap moves the index
// on to 3, and the dropped one leaves it there. After attack3 the next tap plays attack4 and the
// index wraps to 1.
TEST(PlayerTest, TapsRunTheComboQueueOneFollowUpAtATime) {
    HeroWorld w;
    Player& hero = w.hero();
    std::vector<std::string> shown;
    // Samples the animation after each frame and notes it only when it changes, so a swing of many
    // frames gives one entry. An animation that came and went within a single frame would be
    // missed.
    auto watch = [&](double seconds) {
        for (int i = 0; i < static_cast<int>(seconds * 60); ++i) {
            w.Frames(1);
            const std::string now = CombatWorld::Anim(hero);
            if (shown.empty() || shown.back() != now) {
                shown.push_back(now);
            }
        }
    };
    w.Tap(2);  // through the right tap area
    EXPECT_EQ(hero.currentState, State::Attack1);
    w.hud().OnClick(2);  // queued
    w.hud().OnClick(2);  // dropped: the queue holds one
    EXPECT_EQ(hero.operationList, std::vector<int>{2});
    EXPECT_EQ(hero.curAttackIdx, 3);
    watch(1.2);
    // The follow-up runs the step the index reached: attack1, then attack3.
    EXPECT_EQ(shown, (std::vector<std::string>{"attack1", "attack3", "idle"}));
    w.hud().OnClick(2);
    EXPECT_EQ(CombatWorld::Anim(hero), "attack4") << "a pause between taps: the next step";
    EXPECT_EQ(hero.curAttackIdx, 1);
    // Read before any frame has run since the last tap, so it still shows only the first two hops:
    // 0, 2, 4.
    EXPECT_FLOAT_EQ(hero.LocalX(), 4) << "the follow-up hopped too";
    w.Hop();
    EXPECT_FLOAT_EQ(hero.LocalX(), 6) << "three free hops of 2 to the right";
}

// The fox stands 2.5 away, which is close enough for a dodge. The test after this one shows that
// at 3.5 he no longer dodges but only turns.
TEST(PlayerTest, AnEmptySideWithMonstersBehindMakesHimDodgeFacingThem) {
    HeroWorld w;
    Player& hero = w.hero();
    w.Fox(-2.5f);
    w.hud().OnClick(2);
    EXPECT_EQ(hero.currentState, State::Dodge);
    EXPECT_EQ(CombatWorld::Anim(hero), "dodge");
    EXPECT_EQ(hero.skeletonAnimation->timeScale, 2);
    EXPECT_FALSE(hero.skeletonAnimation->flipX()) << "facing left, toward the fox";
    EXPECT_FALSE(hero.IsAttacking);
    w.Hop();
    EXPECT_FLOAT_EQ(hero.LocalX(), 2);
    // At double speed the animation takes 0.25 s. The hop's 0.15 s and these 0.2 s make 0.35 s,
    // enough to end it and also to outlast the 0.2 s hop cooldown before the next tap.
    w.Seconds(0.2);  // 0.5 s of animation at double speed
    EXPECT_EQ(hero.currentState, State::Idle);
    EXPECT_EQ(hero.skeletonAnimation->timeScale, 1);
    EXPECT_TRUE(w.sounds.empty()) << "a dodge is no swing";

    // To the left the free hop is 3 long.
    w.Living()[0]->transform().SetLocalPosition({4.5f, 0, 0});
    // The fox is now 2.5 to the right of the hero at x 2, so the left side is the empty one and he
    // dodges from 2 to -1.
    w.hud().OnClick(1);
    w.Hop();
    EXPECT_FLOAT_EQ(hero.LocalX(), -1);
}

TEST(PlayerTest, AnEmptySideWithTheWaveStillFarOnlyTurnsHimToIt) {
    for (const float fox : {-12.0f, 3.5f, 20.0f}) {
        SCOPED_TRACE(fox);
        HeroWorld w;
        Player& hero = w.hero();
        hero.ReStart();
        w.Fox(fox);
        const int empty = fox < 0 ? 2 : 1;
        // The 0.6 s between taps exceeds the hop cooldown, so the cooldown cannot be what holds
        // him. If each tap did hop, he would end at 6 on the right or at -9 on the left.
        for (int tap = 0; tap < 3; ++tap) {
            w.hud().OnClick(empty);
            w.Seconds(0.6);
        }
        EXPECT_FLOAT_EQ(hero.LocalX(), 0) << "repeated taps do not carry him off";
        EXPECT_EQ(hero.currentState, State::Idle);
        EXPECT_EQ(hero.skeletonAnimation->flipX(), fox > 0) << "facing the wave";
        EXPECT_TRUE(w.sounds.empty());
    }
}

// A panel over the whole fight, as the game's modal panels are, switched off at first.
void AddModalPanel(std::string& text) {
    // The text is parsed, changed and written back. Without a child named Hud nothing is added,
    // and the check for a non-null Modal in the test then fails at once.
    nlohmann::json scene = nlohmann::json::parse(text);
    for (auto& child : scene["children"]) {
        if (child["name"] == "Hud") {
            // Anchors from corner to corner with a zero sizeDelta stretch the panel over its whole
            // parent.
            child["children"].push_back(nlohmann::json::parse(R"({
                "name": "Modal", "active": false,
                "components": [
                    {"type": "RectTransform", "fields": {"anchorMin": [0, 0], "anchorMax": [1, 1],
                                                         "sizeDelta": [0, 0]}},
                    {"type": "Image", "fields": {"color": [0, 0, 0, 0.5]}}]})"));
        }
    }
    text = scene.dump();
}

TEST(PlayerTest, KeysDoNothingUnderAPanelAsTapsDo) {
    HeroWorld w(AddModalPanel);
    Player& hero = w.hero();
    hero.ReStart();
    engine::Transform* modal = w.hud().transform().Find("Modal");
    ASSERT_NE(modal, nullptr);
    modal->gameObject().SetActive(true);
    // Holds the key down for one frame and then waits 0.6 s, so that a swing started by one key is
    // over, cooldown included, before the next input.
    auto press = [&](engine::KeyCode key) {
        w.engine.input().QueueKey(key, true);
        w.Frames(1);
        w.engine.input().QueueKey(key, false);
        w.Seconds(0.6);
    };
    press(engine::KeyCode::A);
    press(engine::KeyCode::D);
    w.Tap(1);
    w.Tap(2);
    EXPECT_EQ(hero.currentState, State::Idle);
    EXPECT_FLOAT_EQ(hero.LocalX(), 0);
    EXPECT_TRUE(w.sounds.empty()) << "no swing under the panel";

    modal->gameObject().SetActive(false);
    // The same key that did nothing above must work now. This shows that the panel held it back,
    // and not a key that never reached the hero.
    press(engine::KeyCode::D);
    EXPECT_FLOAT_EQ(hero.LocalX(), 2) << "with the panel gone D strikes right";
    EXPECT_FALSE(w.sounds.empty()) << "and swings";
}

TEST(PlayerTest, AReviveGivesHimAMomentBeforeMonstersAtHimHurtAgain) {
    HeroWorld w;
    Player& hero = w.hero();
    hero.ReStart();
    RoleBase* left = w.Fox(-1.2f);
    w.Fox(1.2f);
    w.Frames(1);
    // Low enough for a single fox hit to kill him, which the assertion below confirms before the
    // revive is tried.
    hero.HP = 50;
    hero.BeAttackedHandle(HeroWorld::AttackArea(*left));
    ASSERT_TRUE(hero.IsDie);
    w.Seconds(1);
    w.combat().Resurrection();
    EXPECT_EQ(hero.HP, 700);

    // The fight goes on with a fox at each side, both ready to strike at once.
    for (RoleBase* fox : w.Living()) {
        fox->autoAttInterval = 0.5f;
    }
    CombatManager::IsGameSuspend = false;
    bool shimmered = false;
    // Stops 0.1 s short of the guard's end, so frame rounding cannot carry the loop into the time
    // when hits count again.
    for (int frame = 0; frame < (Player::kReviveGuardSeconds - 0.1) * 60; ++frame) {
        w.Frames(1);
        // The flag stays set once the red channel has dipped below 1, because the colour may be
        // back to full on the frame when the loop ends.
        shimmered = shimmered || hero.skeletonAnimation->GetColor().r < 1;
    }
    EXPECT_TRUE(shimmered) << "the guard shows";
    EXPECT_EQ(hero.HP, 700) << "no loss while the guard lasts";
    const std::vector<std::string> texts = w.FloatingTextStrings();
    // Without this check an unchanged HP could also mean that no fox had attacked during the
    // guard.
    EXPECT_NE(std::find(texts.begin(), texts.end(), "Blocked"), texts.end())
        << "the foxes did strike";
    ASSERT_TRUE(w.RunUntil([&] { return hero.HP < 700; }, 2)) << "then hits hurt again";
    EXPECT_GE(hero.HP, 500) << "a fox's hit or two";
}

// Swing, hop and facing are separate. The second tap comes 0.1 s after the first, so the attack
// direction becomes 1 at once while the hero still completes his move to x 2 and keeps facing
// right.
TEST(PlayerTest, ASecondTapInsideTheCooldownSwingsWithoutMovingOrTurning) {
    HeroWorld w;
    Player& hero = w.hero();
    w.hud().OnClick(2);
    w.Seconds(0.1);
    w.hud().OnClick(1);
    EXPECT_EQ(hero.currentState, State::Attack1) << "the turn restarts the combo";
    EXPECT_EQ(w.monsters().PlayerAttackDirection, 1);
    w.Hop();
    EXPECT_FLOAT_EQ(hero.LocalX(), 2) << "no hop inside 0.2 s";
    EXPECT_TRUE(hero.skeletonAnimation->flipX()) << "still facing right";
    w.Seconds(0.3);
    // Emptied so that no leftover follow-up can mix with the next tap. That tap then moves him
    // from 2 to -1.
    hero.operationList.clear();
    w.hud().OnClick(1);
    w.Hop();
    EXPECT_FLOAT_EQ(hero.LocalX(), -1) << "after the cooldown he hops again";
}

TEST(PlayerTest, AStrikeHopsNextToAMonsterInReachElseTheFreeDistance) {
    struct Case {
        float monster;
        int tap;
        float heroAfter;
        int kills;  // a fox at level 0 dies of one swing that reaches it
    } cases[] = {
        {-2.5f, 1, -1.5f, 1},  // in reach on the left: ends 1 right of it
        {1.4f, 2, 0.4f, 1},    // in reach on the right: ends 1 left of it
        {-6, 1, -3, 0},        // out of reach: 3 to the left
        {5, 2, 2, 0},          // out of reach: 2 to the right
    };
    // A fresh world for each case puts the hero back at 0 and starts the kill count anew. With the
    // fox at -2.5 he stops at -1.5 and kills it; with the fox at -6 he ends at -3, still 3 away,
    // and the swing misses.
    for (const Case& c : cases) {
        HeroWorld w;
        w.Fox(c.monster);
        w.Frames(1);
        w.hud().OnClick(c.tap);
        w.Seconds(0.6);
        EXPECT_FLOAT_EQ(w.hero().LocalX(), c.heroAfter) << c.monster;
        EXPECT_EQ(w.services->kills, c.kills) << c.monster;
    }
}

TEST(PlayerTest, MonsterHitsHurtOnceTheShieldCancelsThemAndSwingsGoOn) {
    HeroWorld w;
    Player& hero = w.hero();
    RoleBase* bird = w.Bird(5);
    w.Frames(1);
    CollisionHandle* claws = HeroWorld::AttackArea(*bird);
    ASSERT_NE(claws, nullptr);
    hero.ReStart();

    hero.BeAttackedHandle(claws);
    EXPECT_EQ(hero.HP, 500) << "a bird at level 0 hits for 200";
    EXPECT_LT(hero.skeletonAnimation->GetColor().g, 0.5f) << "the hurt flash";
    EXPECT_EQ(hero.currentState, State::InJured);
    EXPECT_EQ(CombatWorld::Anim(hero), "injured");
    EXPECT_TRUE(hero.hitAnimation->gameObject().activeSelf());
    // The manager remembers which monsters have already hurt him in their current attack, so the
    // repeat is ignored. RemovePlayerBeAttState clears that memory by hand, since a suspended
    // monster starts no new attack.
    hero.BeAttackedHandle(claws);
    EXPECT_EQ(hero.HP, 500) << "one attack hurts once";
    w.monsters().RemovePlayerBeAttState(&bird->gameObject());  // its next attack

    // The free hop ends at x 2, which leaves the bird at 5 out of reach and alive for the
    // following hits.
    w.hud().OnClick(2);  // a swing that does not reach it
    hero.BeAttackedHandle(claws);
    EXPECT_EQ(hero.HP, 300);
    EXPECT_EQ(hero.currentState, State::Attack1) << "a hit does not stop a swing";
    w.monsters().RemovePlayerBeAttState(&bird->gameObject());

    hero.AddBuffCaptainShield(true);
    // This call is no mere question: in the shield's own tests each direct call lowers the counter
    // by one, so calling it here may spend a use.
    EXPECT_TRUE(hero.CheckDefenseCountBuff());
    // The flash of the previous hit has to fade first, or the check after the blocked hit could
    // not tell an old flash from a new one.
    w.Seconds(Player::kHurtFlashSeconds + 0.05);
    EXPECT_EQ(hero.skeletonAnimation->GetColor(), (engine::Color{1, 1, 1, 1})) << "flash over";
    hero.BeAttackedHandle(claws);
    EXPECT_EQ(hero.skeletonAnimation->GetColor(), (engine::Color{1, 1, 1, 1}))
        << "a blocked hit does not flash";
    EXPECT_EQ(hero.HP, 300) << "the shield cancels the hit";
    // Two hits that hurt and one that was blocked. The ignored repeat in the middle left no text.
    EXPECT_EQ(w.FloatingTextStrings(), (std::vector<std::string>{"-200", "-200", "Blocked"}))
        << "a cancelled hit says so";
    hero.buff_CaptainShield->gameObject().SetActive(false);
    EXPECT_FALSE(hero.CheckDefenseCountBuff()) << "a hidden shield cancels nothing";
}

TEST(PlayerTest, DeathOpensTheSettlementAfterTwoSecondsAndTapsAreIgnored) {
    HeroWorld w;
    Player& hero = w.hero();
    std::vector<std::pair<int, double>> codes;
    // Each code is stored with the time it came. Registering the handler already sends one, so the
    // settlement's code is the second entry.
    w.hud().AddPanelLuaHandle(
        [&](int code, std::optional<int>) { codes.emplace_back(code, w.engine.time().time); });
    RoleBase* fox = w.Fox(1.2f);
    w.Frames(1);
    hero.ReStart();
    hero.HP = 100;
    // The count and the playing flag get values that the death must change: 3 falls to 2 and 1
    // becomes 0. The -1 default used when reading the flag would expose a missing key.
    MonsterManager::curMonstersTotNum = 3;
    w.prefs->SetInt("IsGamePlaying", 1);
    hero.BeAttackedHandle(HeroWorld::AttackArea(*fox));
    const double died = w.engine.time().time;
    EXPECT_TRUE(hero.IsDie);
    EXPECT_EQ(hero.currentState, State::Death);
    EXPECT_EQ(CombatWorld::Anim(hero), "death");
    EXPECT_EQ(MonsterManager::curMonstersTotNum, 2) << "the death counts as a removal";
    EXPECT_EQ(w.prefs->GetInt("IsGamePlaying", -1), 0);
    EXPECT_FALSE(hero.hpSpr->gameObject().activeSelf());

    w.hud().OnClick(2);
    w.Tap(1);
    EXPECT_EQ(hero.currentState, State::Death) << "a dead hero takes no taps";
    EXPECT_TRUE(w.sounds.empty());
    // Called by hand as if an animation had just ended, which for a living hero leads back to
    // idle. Death must hold against it.
    hero.OnActionComplete(nullptr);
    EXPECT_EQ(hero.currentState, State::Death);

    w.hud().OpenSettltment();  // a second opening within the 2 s: still one code 5
    ASSERT_TRUE(w.RunUntil([&] { return codes.size() == 2; }, 3));
    // Leaves time for a code from the second opening to arrive, so that the count of two below
    // really rules it out.
    w.Seconds(1);
    ASSERT_EQ(codes.size(), 2u);
    EXPECT_EQ(codes[0].first, 4) << "registration sends 4";
    EXPECT_EQ(codes[1].first, 5);
    // Measured from the death, so the second opening must not restart the wait.
    EXPECT_NEAR(codes[1].second - died, 2.0, 0.02);

    hero.ReStart();
    EXPECT_FALSE(hero.IsDie);
    EXPECT_EQ(hero.HP, 700);
    EXPECT_EQ(CombatWorld::Anim(hero), "idle");
}

TEST(PlayerTest, ValueChangesRoundAndShowTheirTexts) {
    HeroWorld w;
    Player& hero = w.hero();
    // Reads the newest floating text, so use it only after a call that has shown one; on an empty
    // list back() is undefined.
    auto lastText = [&] { return w.FloatingTexts().back(); };
    hero.AddHp(-50);
    EXPECT_EQ(hero.HP, 650);
    EXPECT_EQ(lastText()->text, "-50");
    EXPECT_EQ(lastText()->color, EffectManager::ColorOf(FloatKind::Taken));
    hero.AddHp(100);
    EXPECT_EQ(hero.HP, 700) << "capped at the maximum";
    // The HP is already at its cap, yet the text shows the full amount given and not the part that
    // took effect.
    hero.AddHp(30);
    EXPECT_EQ(lastText()->text, "+30");
    EXPECT_EQ(lastText()->color, (engine::Color{0, 1, 0, 1}));
    hero.AddHp(2.5);
    EXPECT_EQ(lastText()->text, "+2") << "half to even";

    hero.ChangeArms(true);
    hero.ChangeArms(true);
    EXPECT_EQ(hero.attackValue, 200) << "the axe adds the base attack once";
    EXPECT_EQ(lastText()->text, "Attack +100");
    const size_t texts = w.FloatingTexts().size();
    hero.ChangeArms(false);
    EXPECT_EQ(hero.attackValue, 100);
    EXPECT_EQ(w.FloatingTexts().size(), texts) << "putting the axe away shows nothing";
    hero.AddAttack(-20);
    EXPECT_EQ(lastText()->text, "Attack -20");
    hero.AddHpLimit(50);
    EXPECT_EQ(hero.HP, 750);
    EXPECT_EQ(hero.TotHP, 750);
    // The extra attack is rounded as healing is, 2.5 to 2. The total is then the base 100, less
    // 20, plus 2, which makes 82.
    hero.AddExtraAtt(2.5);
    EXPECT_EQ(hero.extraAttackVal, 2);
    EXPECT_EQ(hero.GetAllAttackVal(), 82);

    hero.UpdateSkillUseProgress(10, 3, 2);
    engine::GameObject& counter = *hero.goSkillCount.Get();
    EXPECT_TRUE(counter.activeSelf());
    EXPECT_EQ(counter.transform()
                  .Find("HpText_Skill")
                  ->gameObject()
                  .GetComponent<engine::TextMesh>()
                  ->text,
              "2/3");
    // Both bars agree with a full width of 1.5: two of three uses give 1.0 here, and 350 of 700 HP
    // give 0.75 below.
    EXPECT_FLOAT_EQ(counter.transform()
                        .Find("hp_Skill")
                        ->gameObject()
                        .GetComponent<engine::SpriteRenderer>()
                        ->size.x,
                    1.0f);
    hero.UpdateSkillUseProgress(10, 3, 0);
    EXPECT_FALSE(counter.activeSelf());

    hero.HP = 350;
    hero.TotHP = 700;
    // The fields were set directly, so the bar and its number follow only through this call.
    hero.UpdateHp();
    EXPECT_FLOAT_EQ(hero.hpSpr->size.x, 0.75f);
    EXPECT_EQ(hero.hpTxt->text, "350");
}

// The scene with the older hero in the hero's place.
void UseOlderHero(std::string& text) {
    nlohmann::json scene = nlohmann::json::parse(text);
    // A std::function, because the lambda has to call itself by name. It walks by reference, so a
    // renamed type lands in the scene itself.
    std::function<void(nlohmann::json&)> walk = [&](nlohmann::json& j) {
        if (j.is_object()) {
            if (j.contains("type") && j["type"] == "Player") {
                j["type"] = "Player_";
            }
            for (auto& [key, value] : j.items()) {
                // Whatever stands under a tag is left as it is.
                if (key != "tag") {
                    walk(value);
                }
            }
        } else if (j.is_array()) {
            for (auto& e : j) {
                walk(e);
            }
        }
    };
    walk(scene);
    text = scene.dump();
}

TEST(OlderPlayerTest, EveryTapSwingsAndHopsAtOnce) {
    HeroWorld w(UseOlderHero);
    Player& hero = w.hero();
    // Proves that the edit took effect. Otherwise the test would go on with the usual hero and
    // fail in confusing ways.
    ASSERT_NE(dynamic_cast<Player_*>(&hero), nullptr);
    EXPECT_EQ(w.monsters().player.Get(), &hero) << "the manager takes it as its hero";
    // Three taps 0.15 s apart, all inside one swing's time.
    w.hud().OnClick(2);
    // Only 0.15 s pass between taps, less than the usual hero's 0.2 s cooldown, so he would have
    // stayed in place on the second one.
    w.Hop();
    w.hud().OnClick(2);
    EXPECT_EQ(CombatWorld::Anim(hero), "attack2") << "no queue: the next step at once";
    EXPECT_TRUE(hero.operationList.empty());
    w.Hop();
    w.hud().OnClick(1);
    EXPECT_EQ(CombatWorld::Anim(hero), "attack1") << "a turn starts the combo again";
    w.Hop();
    EXPECT_FLOAT_EQ(hero.LocalX(), 1) << "no cooldown: +2, +2, then -3";
    EXPECT_FLOAT_EQ(hero.operCDTimer, 0) << "and no time counted between hops";
    w.Seconds(0.6);
    EXPECT_EQ(CombatWorld::Anim(hero), "idle");
}

TEST(OlderPlayerTest, DodgesWithoutAQueueAndADeadHeroTakesNoTaps) {
    HeroWorld w(UseOlderHero);
    Player& hero = w.hero();
    w.Fox(-2.5f);
    w.hud().OnClick(2);  // the right side is empty, the fox waits on the left
    EXPECT_EQ(hero.currentState, State::Dodge);
    EXPECT_EQ(CombatWorld::Anim(hero), "dodge");
    // A dodge does not advance the combo: the next swing would still be its first step.
    EXPECT_EQ(hero.curAttackIdx, 1);
    w.Hop();
    EXPECT_FLOAT_EQ(hero.LocalX(), 2);
    w.Seconds(0.3);
    EXPECT_EQ(hero.currentState, State::Idle);

    // Death is set through the fields, without a hit, so the test covers only how taps and the end
    // of an animation treat a dead hero. He stays at 2, where the dodge left him.
    hero.IsDie = true;
    hero.currentState = State::Death;
    w.hud().OnClick(1);
    w.Hop();
    EXPECT_EQ(hero.currentState, State::Death);
    EXPECT_FLOAT_EQ(hero.LocalX(), 2);
    hero.OnActionComplete(nullptr);
    EXPECT_EQ(hero.currentState, State::Death) << "a dead hero stays dead";
}

}  // namespace
}  // namespace combat::testing
