// The combat state and the HUD in the demo's combat scene: what a level start stores,
// shows and pauses, the rewards between levels, the restart from the checkpoint, the
// rewards the panels hand back, and the floating texts.

#include "combat/CombatManager.h"

#include <gtest/gtest.h>

#include "CombatWorld.h"
#include "combat/scenery/ShakeCamera.h"
#include "engine/ui/Text.h"

namespace combat::testing {
namespace {

// A combat world that records what the HUD sends to its panel handler: "4" for a bare code, "8:11"
// for a code with a skill. Registering already sends a 4, so tests that count codes clear the list
// first or expect that entry. The handler captures this world and must not be called after it is
// gone.
struct HudWorld : CombatWorld {
    HudWorld() {
        Frames(1);
        hud().AddPanelLuaHandle([this](int code, std::optional<int> skill) {
            codes.push_back(skill ? std::to_string(code) + ":" + std::to_string(*skill)
                                  : std::to_string(code));
        });
    }
    // An unset reference gives "?", so the comparison fails with a readable message instead of
    // dereferencing null.
    std::string Text(engine::Ref<engine::Text>& text) { return text ? text->text() : "?"; }
    std::vector<std::string> codes;
};

TEST(CombatManagerTest, ALevelStartStoresShowsAndPausesForThreeSeconds) {
    HudWorld w;
    EXPECT_EQ(w.codes, std::vector<std::string>{"4"}) << "registering sends 4";
    CombatManager& c = w.combat();
    c.curLevel = 7;
    // The fraction shows how HP is stored: 650.7 is kept as the int 650.
    w.hero().HP = 650.7;
    c.UpdateCurLevel();
    EXPECT_EQ(w.prefs->GetInt("CurLevel", -1), 7);
    // The node is the last level passed, one below the current: 7 gives 6.
    EXPECT_EQ(w.prefs->GetInt("CurLevelNode", -1), 6);
    EXPECT_EQ(w.prefs->GetInt("IsGamePlaying", -1), 1);
    EXPECT_EQ(w.prefs->GetInt("CurLevelHP", -1), 650);
    EXPECT_EQ(w.prefs->GetInt("CurLevelTotHP", -1), 700);
    // The fallback of -1 tells a stored 0 from a key that was never written.
    for (int id = 1; id <= 12; ++id) {
        EXPECT_EQ(w.prefs->GetInt("Skill" + std::to_string(id), -1), 0) << id;
    }
    EXPECT_EQ(w.prefs->GetInt("BsetRecord", -1), 7);
    EXPECT_EQ(w.Text(w.hud().bestTxt), "Your Best:7");
    EXPECT_EQ(w.Text(w.hud().levelTxt), "7");
    EXPECT_TRUE(CombatManager::IsGameSuspend);
    engine::Transform& banner = *w.hud().transLevelPrompt.Get();
    EXPECT_TRUE(banner.gameObject().activeSelf());
    EXPECT_EQ(banner.Find("Text")->gameObject().GetComponent<engine::Text>()->text(), "LEVEL 7");
    // The banner enters from 1080 on the right, rests at 0 and leaves to -1080 on the left.
    EXPECT_FLOAT_EQ(banner.localPosition().x, 1080);
    w.Seconds(0.55);
    EXPECT_FLOAT_EQ(banner.localPosition().x, 0) << "slid in";
    // With the 0.55 s above this is 3.05 s after the start, just beyond the pause.
    w.Seconds(2.5);
    EXPECT_FALSE(CombatManager::IsGameSuspend) << "resumed after 3 s";
    EXPECT_FALSE(banner.gameObject().activeSelf()) << "gone after 2.5 s";
    EXPECT_FLOAT_EQ(banner.localPosition().x, -1080);

    // A level below the best does not lower it; a tutorial keeps the fight paused.
    c.curLevel = 3;
    CombatManager::IsGuideIng = true;
    c.UpdateCurLevel();
    w.Seconds(3.1);
    EXPECT_EQ(w.prefs->GetInt("BsetRecord", -1), 7);
    EXPECT_TRUE(CombatManager::IsGameSuspend);
    // While the tutorial flag is set, even a direct request to resume is refused.
    c.SetGameSuspend(false);
    EXPECT_TRUE(CombatManager::IsGameSuspend);
    CombatManager::IsGuideIng = false;
}

// The codes match the level rules: 1 for a skill drop, 6 for the weapon of level 3, 3 for an
// answer, 8 with a skill for an offer. Level 20 divides by both 4 and 5, and the offer wins; level
// 7 gives nothing.
TEST(CombatManagerTest, EachLevelOpensItsRewardThreeSecondsLater) {
    struct Case {
        int level;
        std::vector<std::string> codes;  // after the level's own 4
    } cases[] = {{1, {"1"}}, {3, {"6"}}, {4, {"3"}}, {5, {"8:11"}},
                 {6, {"1"}}, {7, {}},    {8, {"3"}}, {20, {"8:11"}}};
    for (const Case& k : cases) {
        // A fresh world for each row keeps a waiting reward step from reaching the next one.
        HudWorld w;
        w.codes.clear();
        w.combat().curLevel = k.level;
        w.combat().UpdateCurLevel();
        EXPECT_EQ(w.codes, std::vector<std::string>{"4"}) << k.level;
        // 2.9 s and then 0.2 s put the checks on both sides of the 3 s mark.
        w.Seconds(2.9);
        EXPECT_EQ(w.codes.size(), 1u) << k.level;
        w.Seconds(0.2);
        std::vector<std::string> expected = {"4"};
        expected.insert(expected.end(), k.codes.begin(), k.codes.end());
        EXPECT_EQ(w.codes, expected) << k.level;
    }
    // Two level starts within 3 s: one reward step.
    HudWorld w;
    w.codes.clear();
    w.combat().curLevel = 1;
    w.combat().UpdateCurLevel();
    w.Seconds(1);
    w.combat().curLevel = 4;
    w.combat().UpdateCurLevel();
    // Level 1's step was due 2 s into this wait and level 4's at 3 s. Both moments pass, yet only
    // the answer panel's 3 arrives.
    w.Seconds(5);
    EXPECT_EQ(w.codes, (std::vector<std::string>{"4", "4", "3"}));
}

TEST(CombatManagerTest, ARestartAfterLevelTwentyPlaysSixteenAfterTheCheckpointAndKeepsTheBest) {
    HudWorld w;
    std::vector<int> asked;
    w.monsters().AddLuaMonsterHandle([&](int level) {
        asked.push_back(level);
        w.monsters().OnAddMonsterList("1|0");
    });
    CombatManager& c = w.combat();
    c.curLevel = 20;
    c.UpdateCurLevel();
    w.hero().HP = 0;
    w.hero().IsDie = true;
    w.hero().IsUseArms = true;
    w.Seconds(1);
    asked.clear();
    EXPECT_EQ(c.GetCurBackLevel(), 15)
        << "reached 20, stored node 19: checkpoint 19 - min(19 mod 15, 5) = 15";
    w.hud().RestartPanel->SetActive(true);
    w.hud().OnReStart();
    EXPECT_FALSE(w.hud().RestartPanel->activeSelf());
    EXPECT_EQ(asked, std::vector<int>{16})
        << "the restart plays the level after the checkpoint 15: the wave of 16 is asked for";
    EXPECT_EQ(c.curLevel, 16) << "the level after the checkpoint 15";
    EXPECT_EQ(w.prefs->GetInt("BsetRecord", -1), 20);
    EXPECT_EQ(c.bestLevel, 20);
    EXPECT_EQ(w.prefs->GetInt("CurLevelNode", -1), 15) << "the node stored for level 16";
    EXPECT_FALSE(w.hero().IsDie);
    EXPECT_EQ(w.hero().HP, 700);
    EXPECT_FALSE(w.hero().IsUseArms);
    w.Seconds(3.5);
    EXPECT_EQ(w.Living().size(), 2u) << "the new wave comes in";
    EXPECT_EQ(asked, std::vector<int>{16}) << "and its level stays until it is cleared";
}

// Where a restart resumes, by the level reached. The checkpoint comes from the stored node
// (the level before the one reached): 0 below 15, else node - min(node mod 15, 5). It
// counts as done, and the fight plays the level after it: before 15 is passed a restart
// begins again at 1; after that it goes back at most 5 levels and never replays 15 or
// anything below it. The settlement's hint (checkpoint + 1) names that level.
TEST(CombatManagerTest, ARestartPlaysTheLevelAfterTheCheckpointOfTheLevelReached) {
    struct Case {
        int reached, checkpoint;
    } cases[] = {{1, 0},   {5, 0},   {6, 0},   {10, 0},  {11, 0},  {15, 0}, {16, 15},
                 {17, 15}, {20, 15}, {21, 15}, {22, 16}, {30, 24}, {31, 30}};
    for (const Case& k : cases) {
        HudWorld w;
        std::vector<int> asked;
        w.monsters().AddLuaMonsterHandle([&](int level) {
            asked.push_back(level);
            w.monsters().OnAddMonsterList("1|0");
        });
        CombatManager& c = w.combat();
        c.curLevel = k.reached;
        c.UpdateCurLevel();
        asked.clear();
        const int checkpoint = c.GetCurBackLevel();  // as the settlement asks, before the restart
        w.hud().OnReStart();
        const std::string n = std::to_string(k.reached - 1);
        const std::string rule = "reached " + std::to_string(k.reached) + ", stored node " + n +
                                 ": checkpoint (" + n + " < 15 ? 0 : " + n + " - min(" + n +
                                 " mod 15, 5)) = " + std::to_string(k.checkpoint) +
                                 ", the restart plays " + std::to_string(k.checkpoint + 1);
        EXPECT_EQ(checkpoint, k.checkpoint) << rule;
        EXPECT_EQ(asked, std::vector<int>{k.checkpoint + 1}) << rule << " (the wave asked for)";
        EXPECT_EQ(c.curLevel, k.checkpoint + 1) << rule << " (curLevel)";
        EXPECT_EQ(w.Text(w.hud().levelTxt), std::to_string(k.checkpoint + 1))
            << rule << " (the HUD's level)";
        EXPECT_EQ(w.prefs->GetInt("CurLevelNode", -1), k.checkpoint)
            << rule << " (the node stored for the played level)";
    }
}

// The hero dies just after a level began (its step between levels still waiting) and the
// fight restarts: the restarted level gets its own full pause and its own reward, once;
// the step of the abandoned level neither resumes the fight early nor cuts it short.
TEST(CombatManagerTest, ARestartSoonAfterALevelStartKeepsTheRestartedLevelsPauseAndReward) {
    HudWorld w;
    w.monsters().AddLuaMonsterHandle([&](int) { w.monsters().OnAddMonsterList("1|0"); });
    w.Seconds(3.5);  // level 1 and its reward
    CombatManager& c = w.combat();
    c.curLevel = 4;
    c.UpdateCurLevel();  // level 4: the answer panel due 3 s later
    w.Seconds(1);
    w.codes.clear();
    w.hud().OnReStart();
    // Below level 15 the checkpoint is 0, so the fight begins again at level 1.
    ASSERT_EQ(c.curLevel, 1);
    // The abandoned level 4 had 2 s left at the restart. Its step would have shown by now, while
    // level 1's own is still 0.1 s away.
    w.Seconds(2.9);
    EXPECT_TRUE(CombatManager::IsGameSuspend) << "the restarted level keeps its pause";
    EXPECT_EQ(w.codes, (std::vector<std::string>{"4", "4"})) << "no reward yet";
    w.Seconds(0.2);
    EXPECT_FALSE(CombatManager::IsGameSuspend);
    EXPECT_EQ(w.codes, (std::vector<std::string>{"4", "4", "1"})) << "the skill drop of level 1";
    w.Seconds(4);
    EXPECT_EQ(w.codes.size(), 3u) << "and one reward step only";
    EXPECT_EQ(c.curLevel, 1);
}

// The second argument of HandleAnswer selects the reward and the third is its amount. The calls
// build on one another, so their order matters to the expected numbers.
TEST(CombatManagerTest, RewardsFromThePanelsChangeTheHero) {
    HudWorld w;
    CombatManager& c = w.combat();
    Player& hero = w.hero();
    c.HandleAnswer(0, 1, 15);
    EXPECT_EQ(hero.attackValue, 115) << "15 % of the base attack";
    hero.HP = 600;
    c.HandleAnswer(0, 2, 15);
    EXPECT_EQ(hero.HP, 690) << "15 % of the current HP: 90";
    // 15 % of 690 is 103.5, which would make 793.5 without the cap.
    c.HandleAnswer(0, 2, 15);
    EXPECT_EQ(hero.HP, 700) << "capped at the maximum";
    // 10 % of 700 raises the maximum by 70, and the full hero stays full.
    c.HandleAnswer(0, 5, 10);
    EXPECT_EQ(hero.TotHP, 770);
    EXPECT_EQ(hero.HP, 770);
    c.HandleAnswer(0, 4, 0);
    EXPECT_TRUE(hero.IsUseArms);
    // The weapon adds 100 on top of the 115 reached earlier.
    EXPECT_EQ(hero.attackValue, 215);
    c.HandleAnswer(0, 3, 9);
    // Reward 3 passed its number on as "7:9"; the unknown 99 sends nothing.
    c.HandleAnswer(0, 99, 9);
    EXPECT_EQ(w.codes, (std::vector<std::string>{"4", "7:9"}));
    c.SetPlayerHP(5);
    c.SetPlayerTotHP(50);
    EXPECT_EQ(hero.HP, 5);
    EXPECT_EQ(hero.TotHP, 50);
    c.PlaySound(4);
    EXPECT_EQ(w.sounds.back(), "4");
}

TEST(CombatManagerTest, FloatingTextsPopRiseAndGoWithinASecond) {
    HudWorld w;
    RoleBase& hero = w.hero();
    RoleBase* fox = w.Fox(3);
    hero.ShowHurtText("-100");
    hero.ShowHurtText("-100");
    hero.ShowAddHpText("+30");
    fox->ShowHurtText("-100");
    std::vector<const engine::TextMesh*> texts = w.FloatingTexts();
    ASSERT_EQ(texts.size(), 4u);
    const engine::Transform& first = texts[0]->transform();
    EXPECT_FLOAT_EQ(first.localPosition().y, 1.5f);
    EXPECT_FLOAT_EQ(first.localScale().x, 0);
    // Texts of one moment over one role stack up, each a step higher, so each reads.
    EXPECT_FLOAT_EQ(texts[1]->transform().localPosition().y, 1.5f + EffectManager::kStackStep);
    EXPECT_FLOAT_EQ(texts[2]->transform().localPosition().y, 1.5f + 2 * EffectManager::kStackStep);
    EXPECT_FLOAT_EQ(texts[3]->transform().localPosition().y, 1.5f) << "another role's";
    // Coloured by what happened: taken, healed, dealt.
    EXPECT_EQ(texts[0]->color, EffectManager::ColorOf(FloatKind::Taken));
    EXPECT_EQ(texts[2]->color, (engine::Color{0, 1, 0, 1}));
    EXPECT_EQ(texts[3]->color, EffectManager::ColorOf(FloatKind::Dealt));
    EXPECT_NE(texts[0]->color, texts[3]->color);
    w.Seconds(0.2);
    EXPECT_NEAR(first.localScale().x, 0.9, 0.02);
    w.Seconds(0.6);
    EXPECT_NEAR(first.localScale().x, 1, 0.02);
    EXPECT_GT(first.localPosition().y, 3);
    hero.ShowHurtText("-100");
    EXPECT_FLOAT_EQ(w.FloatingTexts().back()->transform().localPosition().y, 1.5f)
        << "a later text starts low again";
    w.Seconds(1.05);
    EXPECT_TRUE(w.FloatingTexts().empty()) << "each lives one second";
}

TEST(CombatManagerTest, AKillBurstFliesOutAndTheNextReusesItsSparks) {
    HudWorld w;
    EffectManager& effects = *w.combat().effectManager.Get();
    auto sparks = [&] {
        std::vector<engine::GameObject*> active;
        for (engine::GameObject* child : effects.gameObject().children()) {
            if (child->activeSelf() && !child->IsDestroying() &&
                child->GetComponent<engine::SpriteRenderer>()) {
                active.push_back(child);
            }
        }
        return active;
    };
    const size_t before = effects.gameObject().children().size();
    effects.ShowKillBurst(2, 0.8f);
    std::vector<engine::GameObject*> first = sparks();
    ASSERT_EQ(first.size(), static_cast<size_t>(EffectManager::kBurstSparks));
    w.Seconds(0.2);
    EXPECT_GT(first[0]->transform().localPosition().x, 2) << "flying out";
    w.Seconds(0.3);
    EXPECT_TRUE(sparks().empty()) << "gone within the burst's time";

    const size_t objects = w.engine.scene().ObjectCount();
    effects.ShowKillBurst(-4, 0.8f);
    EXPECT_EQ(w.engine.scene().ObjectCount(), objects) << "the sparks of the first, again";
    std::vector<engine::GameObject*> second = sparks();
    ASSERT_EQ(second.size(), first.size());
    EXPECT_FLOAT_EQ(second[0]->transform().localPosition().x, -4) << "starting afresh";
    EXPECT_EQ(second[0]->transform().localScale(), effects.KillSpark->transform().localScale());
    effects.ShowKillBurst(0, 0.8f);  // while the second flies: new sparks beside it
    EXPECT_EQ(sparks().size(), 2 * first.size());
    EXPECT_EQ(effects.gameObject().children().size(), before + 2 * first.size());
}

TEST(CombatManagerTest, AKillShakesTheCameraTowardTheLastStrike) {
    HudWorld w;
    engine::Transform& camera = w.combat().shakeCamera->transform();
    w.hero().previousDirection = 1;
    RoleBase* fox = w.Fox(-3);
    w.monsters().RemoveMonster(fox);
    std::vector<float> xs;
    // Eight frames last about 0.13 s, longer than the 0.06 s of shaking. A frame is shorter than a
    // physics step, so sampling once a frame misses no offset.
    for (int i = 0; i < 8; ++i) {
        w.engine.Frame();
        xs.push_back(camera.localPosition().x);
    }
    // Three physics steps (0.02 s) of 0, -0.4 and 0.2 while striking left, then rest.
    EXPECT_FLOAT_EQ(*std::min_element(xs.begin(), xs.end()), -0.4f);
    EXPECT_FLOAT_EQ(*std::max_element(xs.begin(), xs.end()), 0.2f);
    EXPECT_FLOAT_EQ(xs.back(), 0);
    EXPECT_FALSE(w.combat().shakeCamera->enabled());
}

}  // namespace
}  // namespace combat::testing
