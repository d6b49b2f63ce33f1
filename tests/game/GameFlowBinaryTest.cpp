// The demo game played through its panels by a script that taps like a finger: the menu
// with its settings and leaderboard, the card choice and the pause, each reward panel,
// and a death with the settlement, a resurrection by video and a restart.

#include <gtest/gtest.h>

#include "game/GameScene.h"
#include "support/LocalHttpServer.h"

namespace game::testing {
namespace {

// A plain, case-sensitive search for a substring, so a mark may be only part of a printed line:
// "revived at level" matches whatever number follows it.
bool Has(const testsupport::LuagameRun& run, const std::string& text) {
    return run.Output().find(text) != std::string::npos;
}

// Each test hands a Lua script to the game and judges the run from outside by its exit code and
// its output. The checks on panels, texts and the fight are the script's own asserts, and a print
// after them tells the C++ side how far it got. GoogleTest builds a new fixture for each test, so
// no test sees the GameScene object of another.
class GameFlowBinaryTest : public ::testing::Test {
protected:
    // A fatal failure in SetUp makes GoogleTest skip the test body, so when the warm run has
    // failed its output is reported once and no script is started.
    void SetUp() override { ASSERT_EQ(scene.warm().code, 0) << scene.warm().Output(); }
    // A run that must end well, log no error and print each of `marks` (the script's
    // "... checked" lines).
    void Passes(const testsupport::LuagameRun& run, std::initializer_list<const char*> marks) {
        // EXPECT and not ASSERT: an ASSERT in a helper leaves only the helper, and a bad exit code
        // would then hide the logged errors and the absent marks that explain it.
        EXPECT_EQ(run.code, 0) << run.Output();
        EXPECT_FALSE(Has(run, "[error]")) << run.Output();
        // A script prints a mark after the asserts it stands for, so a mark in the output shows
        // that the script got that far. Each mark is searched for from the start of the output, so
        // their order is not checked.
        for (const char* mark : marks) {
            EXPECT_TRUE(Has(run, mark)) << mark << "\n" << run.Output();
        }
    }
    // Built before SetUp and destroyed after the test body, so what it holds lasts for the whole
    // run.
    GameScene scene;
};

// The panels are worked in one run because the later steps build on the state the earlier ones
// leave: the sounds are recorded from the first tap on, and the best level goes from 0 to 9
// between two requests to the leaderboard.
TEST_F(GameFlowBinaryTest,
       MenuSettingsAreStoredAndTakeEffectTheOfflineLeaderboardShowsTheBestAndRetries) {
    // Each stored setting is read with the opposite value as its default (1 where 0 is expected, 0
    // where 1 is), so a key that was never written fails the assert. The wrapper notes a sound's
    // name before it passes it on, so "click close" is recorded although the Sound toggle is off
    // by then. The leaderboard's address is a loopback port where no service is expected, which
    // gives "No connection". Storing 9 before the Retry makes the second answer differ from the
    // first, so an old row left standing would not pass.
    auto run = scene.Run("menu", R"(
        WaitPanel("Menu")
        assert(TextOf("Menu", "BestTxt") == "Your Best:0", TextOf("Menu", "BestTxt"))
        local sound = ManagerRegistry.GetManager("SoundManager")
        assert(sound.audio.isPlaying, "the music plays at the menu")

        -- Buttons click; panels sound as they open and close, and every sound is there.
        local played = {}
        local play = Ui.PlaySound
        Ui.PlaySound = function(name) played[#played + 1] = name play(name) end
        for _, name in ipairs(Game.Sounds) do
            assert(sound:LoadAudioClip(name), "no sound " .. name)
        end
        Tap("Menu", "SettingsButton")
        WaitPanel("Settings")
        assert(table.concat(played, " ") == "click open", table.concat(played, " "))
        for _, which in ipairs({"Music", "Sound", "Vibration"}) do
            assert(TextOf("Settings", "Board/" .. which .. "/Toggle/Label") == "ON")
            Tap("Settings", "Board/" .. which .. "/Toggle")
            assert(TextOf("Settings", "Board/" .. which .. "/Toggle/Label") == "OFF", which)
        end
        assert(Prefs.GetInt("LuaGame_BackSound", 1) == 0)
        assert(Prefs.GetInt("LuaGame_SoundEffect", 1) == 0)
        assert(Prefs.GetInt("LuaGame_Vibrate", 1) == 0)
        assert(not sound.audio.isPlaying, "the music stops")
        assert(not SoundManager.IsUseSound and not CombatManager.IsUseVibrate)
        Tap("Settings", "Board/Music/Toggle")
        assert(Prefs.GetInt("LuaGame_BackSound", 0) == 1 and sound.audio.isPlaying)
        played = {}
        Tap("Settings", "Board/CloseButton")
        WaitFor("settings closed", function() return not PanelOf("Settings") end)
        assert(table.concat(played, " ") == "click close", table.concat(played, " "))
        Ui.PlaySound = play

        MyGameAnalyticsMgr.GetInstance().getRankUrl = "http://127.0.0.1:1/gr?q="
        Tap("Menu", "RankButton")
        WaitPanel("Rank")
        -- The service answers in real time, and a fast run's hour of game time is a few
        -- real seconds: on a loaded machine 30 game seconds were not always enough.
        WaitFor("its answer", function()
            return TextOf("Rank", "Board/Status") ~= "Loading..."
        end, 3600)
        -- Offline the board still shows the player's own best, and a Retry asks again.
        assert(TextOf("Rank", "Board/Status") == "No connection", TextOf("Rank", "Board/Status"))
        assert(TextOf("Rank", "Board/Row2") == "Your best: level 0", TextOf("Rank", "Board/Row2"))
        local retry = PanelOf("Rank").transform:Find("Board/RetryButton").gameObject
        assert(retry.activeSelf, "Retry shows")
        Prefs.SetInt("BsetRecord", 9)
        Tap("Rank", "Board/RetryButton")
        assert(TextOf("Rank", "Board/Status") == "Loading..." and not retry.activeSelf,
               "Retry asks the service again")
        WaitFor("the second answer", function() return TextOf("Rank", "Board/Status") ~= "Loading..." end)
        assert(TextOf("Rank", "Board/Row2") == "Your best: level 9", TextOf("Rank", "Board/Row2"))
        assert(retry.activeSelf)
        Tap("Rank", "Board/CloseButton")
        WaitFor("leaderboard closed", function() return not PanelOf("Rank") end)
        print("menu checked")
    )",
                         {"--seconds", "60"});
    // Checked here without Passes, which also refuses a log with "[error]": this script makes the
    // leaderboard request fail on purpose, so only the exit code and the mark decide.
    EXPECT_EQ(run.code, 0) << run.Output();
    EXPECT_TRUE(Has(run, "menu checked")) << run.Output();
}

// The service sends ann with 7 before bob with 12, and the board must show bob in row 1 and ann in
// row 2, so a board that kept the order of the reply would fail. "Top 2" counts the two entries,
// and the third row must be empty.
TEST_F(GameFlowBinaryTest, TheLeaderboardListsTheServicesReplyBestFirst) {
    // Lives in the test body, and so stays up until the run that asks it has returned.
    testsupport::LocalHttpServer service;
    // The route names the path alone, because httplib matches it without the query: a request for
    // "/gr?q=" and whatever follows comes here. The request is not looked at, so each one gets the
    // same two entries.
    service.Routes().Get("/gr", [](const httplib::Request&, httplib::Response& res) {
        res.set_content(R"({"data":[{"uid":"ann","score":"7","level":"7"},)"
                        R"({"uid":"bob","score":"12","level":"12"}]})",
                        "application/json");
    });
    // Started after the route is set and before the game runs, so the first request already finds
    // its answer.
    service.Start();
    // The raw string is cut around the address: the first part ends with the opening quote of a
    // Lua string and the second begins with the closing one, so Lua reads one quoted URL. The run
    // lasts 3660 seconds, 60 more than the 3600 the wait for the answer may take; if that wait
    // grows, the run must grow with it.
    auto run = scene.Run("rank",
                         R"(
        WaitPanel("Menu")
        MyGameAnalyticsMgr.GetInstance().getRankUrl = ")" +
                             service.Url("/gr?q=") + R"("
        Tap("Menu", "RankButton")
        WaitPanel("Rank")
        -- The service answers in real time, and a fast run's hour of game time is a few
        -- real seconds: on a loaded machine 30 game seconds were not always enough.
        WaitFor("its answer", function()
            return TextOf("Rank", "Board/Status") ~= "Loading..."
        end, 3600)
        assert(TextOf("Rank", "Board/Status") == "Top 2", TextOf("Rank", "Board/Status"))
        assert(TextOf("Rank", "Board/Row1") == "1.  bob   level 12", TextOf("Rank", "Board/Row1"))
        assert(TextOf("Rank", "Board/Row2") == "2.  ann   level 7", TextOf("Rank", "Board/Row2"))
        assert(TextOf("Rank", "Board/Row3") == "")
        print("leaderboard checked")
    )",
                         {"--seconds", "3660"});
    Passes(run, {"leaderboard checked"});
}

TEST_F(GameFlowBinaryTest, PlayLeadsThroughTheCardChoiceIntoTheFightWhichPauses) {
    // The pause button is tapped through raw pointer events. The mean of two opposite corners is
    // its centre, measured from the middle of the 1080 x 1920 screen, so half of each side is
    // added: corners (400, 800) and (500, 900) give the tap (990, 1810). The yield puts the press
    // and the release into different frames. The first skill drop has to be picked and closed
    // before the second part, or the later wait for "SkillDrop" could be met by the old panel
    // instead of the one opened over the pause.
    auto run = scene.Run("play", R"(
        WaitPanel("Menu")
        Tap("Menu", "PlayButton")
        WaitPanel("Cards")
        WaitFor("the fight button", function()
            return PanelOf("Cards").transform:Find("CardChoiceExtras")
        end)
        assert(not PanelOf("Menu"))
        Tap("Cards", "CardChoiceExtras/FightButton")
        WaitFor("the fight", function()
            return CombatManager.Instance() and CombatManager.Instance().curLevel >= 1
        end)
        assert(not PanelOf("Cards"))
        local hud = CombatPanelManager.Instance().gameObject
        WaitFor("the pause button", function() return hud.transform:Find("PauseButton") end)

        -- The pause button pauses; Resume goes on.
        local b = hud.transform:Find("PauseButton").gameObject:GetComponent("RectTransform")
        local c = b:GetWorldCorners()
        local x, y = 540 + (c[1].x + c[3].x) / 2, 960 + (c[1].y + c[3].y) / 2
        Input.QueuePointer("down", x, y) coroutine.yield() Input.QueuePointer("up", x, y)
        WaitPanel("Pause")
        assert(CombatManager.IsGameSuspend)
        Tap("Pause", "Board/ResumeButton")
        WaitFor("resumed", function() return not PanelOf("Pause") end)
        assert(not CombatManager.IsGameSuspend)
        Wait(4)  -- past the between-levels pause, which brings the first skill drop
        WaitPanel("SkillDrop")
        Tap("SkillDrop", "Choice3")
        WaitFor("the first drop closed", function() return not PanelOf("SkillDrop") end)

        -- A reward that opens over the pause panel leaves the fight paused when picked.
        CombatPanelManager.Instance():OnSuspend()
        WaitPanel("Pause")
        CombatPanelManager.Instance():OpenSkillDrop()
        WaitPanel("SkillDrop")
        Tap("SkillDrop", "Choice1")
        WaitFor("the drop closed", function() return not PanelOf("SkillDrop") end)
        assert(CombatManager.IsGameSuspend, "still paused under the pause panel")
        Tap("Pause", "Board/ResumeButton")
        WaitFor("resumed", function() return not PanelOf("Pause") end)
        assert(not CombatManager.IsGameSuspend)
        print("fight paused and resumed")
    )",
                         {"--seconds", "60"});
    Passes(run, {"fight paused and resumed"});
}

// Each reward is checked by its effect on the player and not just by its panel closing, so the
// state is read before the tap and again after it. Each panel must be gone before the next one is
// asked for.
TEST_F(GameFlowBinaryTest, EachRewardPanelGivesWhatWasPicked) {
    // For the deal check the deck is swapped for an empty one and put back afterwards, so the
    // fight goes on with its own. The loop deals a third of the table's length in hands of three,
    // which covers the table only if its length is a multiple of 3: 12 skills take 4 hands, but
    // with 13 the loop still deals 4 and one skill counts as never dealt. The axe is asserted
    // absent before the gift, so having it afterwards proves the gift gave it.
    auto run = scene.Run("rewards", R"(
        Fight()
        local skills = SkillManager.Instance()
        local hero = CombatManager.Instance().player
        local hud = CombatPanelManager.Instance()

        -- Level 1 drops three skills; the second card is taken.
        WaitPanel("SkillDrop")
        assert(CombatManager.IsGameSuspend, "the fight waits for the pick")
        local names = {}
        for i = 1, 3 do
            names[i] = TextOf("SkillDrop", "Choice" .. i .. "/Label")
            assert(names[i] ~= "" and names[i] ~= names[i - 1], "three different skills")
        end
        -- The cards show rows of the one skill table, and its deck deals every skill once
        -- before any comes again.
        local labels = {}
        for _, row in pairs(Skills.Table) do labels[row.label] = true end
        for i = 1, 3 do assert(labels[names[i]], "not from the skill table: " .. names[i]) end
        local deck = Panels.deck
        Panels.deck = {}
        local dealt = {}
        for _ = 1, #Skills.Table / 3 do
            for _, id in ipairs(Panels.DealSkills(3)) do
                assert(not dealt[id], "dealt twice in one deck: " .. id)
                dealt[id] = true
            end
        end
        for id in pairs(Skills.Table) do assert(dealt[id], "never dealt: " .. id) end
        Panels.deck = deck
        local before = skills:GetPlayerHaveSkillIds()
        Tap("SkillDrop", "Choice2")
        WaitFor("the drop closed", function() return not PanelOf("SkillDrop") end)
        assert(skills:GetPlayerHaveSkillIds() ~= before, "a skill was added")
        assert(not CombatManager.IsGameSuspend)

        -- The skill offer: the named skill is registered.
        hud:GiveSkill(10)
        WaitPanel("SkillOffer")
        assert(TextOf("SkillOffer", "Board/Name") == "Shield")
        Tap("SkillOffer", "Board/TakeButton")
        WaitFor("the offer closed", function() return not PanelOf("SkillOffer") end)
        assert(skills:GetSkillCount(10) == 1)

        -- The answer panel: answer 4 raises the hit-point limit.
        hud:OpenAnswer()
        WaitPanel("Answer")
        assert(TextOf("Answer", "Board/Question") ~= "")
        local total = hero.TotHP
        Tap("Answer", "Board/Answer4")
        WaitFor("the answer closed", function() return not PanelOf("Answer") end)
        assert(hero.TotHP > total, "more hit points")

        -- The weapon gift: the hero takes the axe.
        assert(not hero.IsUseArms)
        hud:GiftWeapon()
        WaitPanel("GiftWeapon")
        Tap("GiftWeapon", "Board/TakeButton")
        WaitFor("the gift closed", function() return not PanelOf("GiftWeapon") end)
        assert(hero.IsUseArms, "the axe")
        print("rewards checked")
    )",
                         {"--seconds", "90"});
    Passes(run, {"rewards checked"});
}

TEST_F(GameFlowBinaryTest, ADeathOpensTheSettlementAVideoRevivesOnceThenARestart) {
    // Nobody plays the hero here, so both deaths come from the monsters. Each may take up to 300
    // seconds, and the run's 700 leave 100 for the rest. The script waits for the first settlement
    // to close before it waits for the second, or it would find the same panel again. Heights grow
    // upwards, so the menu button's smaller y means it lies below Restart. The checkpoint is read
    // before the tap, because the restart changes the level: from checkpoint 0, level 0 or 1
    // passes.
    auto run = scene.Run("death", R"(
        Fight({5})
        local combat = CombatManager.Instance()
        local hero = combat.player
        WaitPanel("Settlement", 300)
        assert(hero.currentState == "Death", hero.currentState)
        local reached = combat.curLevel
        assert(TextOf("Settlement", "Board/LevelTxt") == "Level reached: " .. reached)
        assert(TextOf("Settlement", "Board/BestTxt") == "Your Best:" .. Prefs.GetInt("BsetRecord", 0))
        Tap("Settlement", "Board/ReviveButton")
        assert(RewardedVideoMgr.getInstance().isAdPlaying, "the video plays")
        WaitFor("the resurrection", function() return not PanelOf("Settlement") end)
        assert(hero.currentState ~= "Death" and hero.HP == hero.TotHP)
        print("revived at level " .. reached)

        WaitPanel("Settlement", 300)
        local revive = PanelOf("Settlement").transform:Find("Board/ReviveButton").gameObject
        assert(not revive.activeSelf, "one resurrection per life")
        -- No gap where the revive was: the buttons below move up into its place.
        local function y(name)
            return PanelOf("Settlement").transform:Find("Board/" .. name).gameObject
                :GetComponent("RectTransform").anchoredPosition.y
        end
        assert(y("RestartButton") == y("ReviveButton") and y("MenuButton") < y("RestartButton"),
               "restart at " .. y("RestartButton") .. ", revive at " .. y("ReviveButton"))
        local back = combat:GetCurBackLevel()
        Tap("Settlement", "Board/RestartButton")
        WaitFor("the restart", function() return not PanelOf("Settlement") end)
        Wait(1)
        -- From the checkpoint; an empty level 0 moves on to the next at once.
        assert(hero.currentState ~= "Death" and combat.curLevel <= back + 1,
               "restarted at " .. combat.curLevel .. ", checkpoint " .. back)
        print("restarted")
    )",
                         {"--seconds", "700"});
    // The level in the first mark depends on how the fight went, so only the words before it are
    // compared.
    Passes(run, {"revived at level", "restarted"});
}

// The way back to the main menu, from the pause and from the game over (which shows the
// kills of the fight and the best level): the menu opens, the fight is gone, and Play
// starts a new fight from the first level.
TEST_F(GameFlowBinaryTest, ThePauseAndTheGameOverLeadBackToTheMainMenu) {
    // The combat object is fetched again after playAgain, since the one before it is gone. From
    // then on the handler passes only code 5 to Panels.OnHud. In the loop the hero's hit points
    // are refilled on every pass, so he outlives the two kills, and he strikes on side 2 if a
    // living monster stands to his right, otherwise on side 1. Kills are counted after the loop
    // and not taken as 2, because two monsters may fall within one 0.3 second wait: 1 can become
    // 3. With 1 hit point left the next blow then ends the fight.
    auto run = scene.Run("mainmenu", R"(
        local function playAgain()
            WaitPanel("Menu")
            assert(not CombatManager.Instance() and not Combat.scene, "the fight is gone")
            assert(not CombatManager.IsGameSuspend)
            for _, name in ipairs(Panels.Holding) do assert(not PanelOf(name), name) end
            Tap("Menu", "PlayButton")
            WaitPanel("Cards")
            WaitFor("the fight button", function()
                return PanelOf("Cards").transform:Find("CardChoiceExtras")
            end)
            Tap("Cards", "CardChoiceExtras/FightButton")
            WaitFor("a new fight", function()
                return CombatManager.Instance() and CombatManager.Instance().curLevel == 1
            end)
        end
        Fight({2, 5})
        CombatPanelManager.Instance():OnSuspend()
        WaitPanel("Pause")
        Tap("Pause", "Board/MenuButton")
        playAgain()
        Combat.PanelHandler = function(code, id) if code == 5 then Panels.OnHud(code, id) end end
        print("menu from the pause checked")

        -- Strike at whatever comes until two monsters fall, then fall at the next blow.
        local combat = CombatManager.Instance()
        local start = combat.killCount
        while combat.killCount - start < 2 do
            local hero = combat.player.transform.position.x
            local side = 1
            for _, m in ipairs(MonsterManager.Instance().MonsterList) do
                if m and m.HP > 0 and m.transform.position.x > hero then side = 2 end
            end
            combat.player.HP = combat.player.TotHP
            combat.player:OnOperation(side)
            Wait(0.3)
        end
        local kills = combat.killCount - start
        combat.player.HP = 1
        WaitPanel("Settlement", 300)
        assert(TextOf("Settlement", "Board/KillsTxt") == "Kills: " .. kills,
               TextOf("Settlement", "Board/KillsTxt") .. ", killed " .. kills)
        assert(TextOf("Settlement", "Board/BestTxt") == "Your Best:" .. Prefs.GetInt("BsetRecord", 0))
        Tap("Settlement", "Board/MenuButton")
        playAgain()
        assert(CombatManager.Instance().player.HP == CombatManager.Instance().player.TotHP)
        print("menu from the game over checked")
    )",
                         {"--seconds", "400"});
    // The first mark is printed before the second half begins, so a failure shows which of the two
    // ways back broke.
    Passes(run, {"menu from the pause checked", "menu from the game over checked"});
}

// A death at level 20: the settlement names the level the restart plays, 16 (the level
// after the checkpoint 19 - min(19 mod 15, 5) = 15), and the restart plays it.
TEST_F(GameFlowBinaryTest, TheSettlementNamesTheLevelARestartPlays) {
    // The level is set directly instead of being played up to, and 1 hit point lets the next blow
    // kill. The assert on level 20 comes before the hint is read, because a level gained before
    // the death could move the checkpoint and make the expected 16 meaningless. The hint and the
    // level actually played are both compared with 16, so the two cannot drift apart unnoticed.
    auto run = scene.Run("checkpoint", R"(
        Fight({5})
        local combat = CombatManager.Instance()
        combat.curLevel = 20
        combat:UpdateCurLevel()
        combat.player.HP = 1
        WaitPanel("Settlement", 300)
        assert(combat.curLevel == 20, "died at " .. combat.curLevel)
        local hint = TextOf("Settlement", "Board/Hint")
        assert(hint == "Restart goes back to level 16", "reached 20, checkpoint 15: " .. hint)
        Tap("Settlement", "Board/RestartButton")
        WaitFor("the restart", function() return not PanelOf("Settlement") end)
        assert(combat.curLevel == 16, "the restart plays " .. combat.curLevel)
        print("checkpoint hint checked")
    )",
                         {"--seconds", "400"});
    Passes(run, {"checkpoint hint checked"});
}

}  // namespace
}  // namespace game::testing
