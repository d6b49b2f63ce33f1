// The built binary with a --script that plays the demo's fight through the exposed API
// only: waves and their handler, hits and kills, level progress and the restart, the
// HUD's callback codes, the camera shake and the map.

#include <gtest/gtest.h>

#include <fstream>

#include "support/LuaWaits.h"
#include "support/Luagame.h"

namespace {

using testsupport::operator+;

// Helpers every scenario starts with: waiting in game time, the fight once it is built.
const std::string kPrelude = R"(
    local function sleep(s)
        local t = Time.time
        while Time.time - t < s do coroutine.yield() end
    end
)" + std::string(testsupport::kLuaWaitInGameTime) +
                             R"(
    local function near(a, b, eps) return math.abs(a - b) <= eps end
    -- The game opens at its menu: straight into the fight, with the HUD's codes logged
    -- instead of opening the game's panels.
    Combat.PanelHandler = nil
    Skills.AutoPick = false  -- and no reward is taken in their place
    Game.PlayNow()
    wait("the combat scene", function() return MonsterManager.Instance() ~= nil end, 10)
    local mm = MonsterManager.Instance()
    local cm = CombatManager.Instance()
    local hud = CombatPanelManager.Instance()
    local hero = cm.player
    local function hx() return hero.transform.localPosition.x end
    local function alive() return #mm.MonsterList end
)";

// What one run of the binary left behind. The code starts at -1, so a ScriptRun that was never
// filled in fails the exit code check in ExpectLines.
struct ScriptRun {
    int code = -1;
    std::string output;
};

// Runs the binary headless on the prelude followed by `body`, so a body uses the prelude's locals
// (mm, cm, hud, hero, alive) without declaring them. `seconds` has to cover the script's waits, or
// its later prints are missing from the output.
ScriptRun RunScript(const std::string& body, int seconds) {
    testsupport::TempDir dir;
    // The stream is a temporary destroyed at the end of this statement, which flushes and closes
    // the file before the binary opens it.
    std::ofstream(dir.File("fight.lua")) << kPrelude << body;
    auto run =
        testsupport::RunLuagame(testsupport::HeadlessIn(dir.Path()) +
                                std::vector<std::string>{"--seconds", std::to_string(seconds),
                                                         "--script", dir.File("fight.lua")});
    return {run.code, run.Output()};
}

// Looks for each line anywhere in the output; their order is not checked. A failed Lua assert
// raises an error ahead of the print that follows it, so a missing line tells how far the script
// came. The expectations don't stop at the first miss.
void ExpectLines(const ScriptRun& run, std::initializer_list<const char*> lines) {
    EXPECT_EQ(run.code, 0) << run.output;
    for (const char* line : lines) {
        EXPECT_NE(run.output.find(line), std::string::npos) << line << "\n" << run.output;
    }
}

// Two of the four entries are good: 1|0 brings two monsters and 14|0 three, hence five alive. Four
// more handlers then answer levels 2 to 5 without a wave. The 3.5 s sleep outlasts the 3 s wait
// for a level, and the 3 s after it show that no further level is asked for. The HP of 1e9 keeps
// the hero alive meanwhile.
TEST(CombatScriptBinaryTest, WavesSpawnAtTheirPlacesAndABadHandlerLeavesTheLevelWaiting) {
    ScriptRun run = RunScript(R"(
        local levels = {}
        mm:AddLuaMonsterHandle(function(level)
            levels[#levels + 1] = level
            mm:OnAddMonsterList("1|0,14|0,99|0,1|1e308")
        end)
        wait("level 1", function() return #levels == 1 end, 5)
        wait("the wave", function() return alive() == 5 end, 2)
        hero.HP = 1e9
        hero.TotHP = 1e9
        assert(MonsterManager.curMonstersTotNum == 5, "the bad entry counts nothing")
        local places = {}
        for i, m in ipairs(mm.MonsterList) do
            places[i] = (m.transform.localPosition.x - hx()) .. ":" .. m.MonsterType
        end
        print("spawned " .. table.concat(places, " "))

        -- Handlers that give no wave: an error, a number, a table, nothing.
        local answers = {
            function(level) error("no wave for " .. level) end,
            function() return 5 end,
            function() return {"1|0"} end,
            function() end,
        }
        for i, answer in ipairs(answers) do
            local before = cm.curLevel
            -- Registering asks for the next level 3 s later.
            mm:AddLuaMonsterHandle(answer)
            sleep(3.5)
            assert(cm.curLevel == before + 1, "the level steps once")
            sleep(3)
            assert(cm.curLevel == before + 1, "and then waits")
        end
        print("level waits at " .. cm.curLevel)
        -- The next wave handed over is played (at once: five live, the check waits).
        mm:OnAddMonsterList("11|0")
        mm:CheckGenerateMonsters(true)
        assert(alive() == 6 and cm.curLevel == 5)
        print("bird came")
    )",
                              60);
    // Each pair is the distance from the hero and the MonsterType, in the list's order; negative
    // distances lie at smaller x than his. The level still reads 5 after the last wave, because
    // handing one over directly steps no level.
    ExpectLines(run, {"spawned -23:1 -28:1 18:1 23:2 28:3", "level waits at 5", "bird came"});
    // Entries are numbered from 1, so 99|0 is the third. Only the bad entry is dropped; the good
    // ones before it still spawn.
    EXPECT_NE(run.output.find("wave entry 3 '99|0': template number outside 1 to 15"),
              std::string::npos)
        << run.output;
    // 1e308 fits Lua's double but not a float, whose largest value is about 3.4e38. The whole
    // entry goes with it, so its valid template 1 brings no monsters.
    EXPECT_NE(run.output.find("wave entry 4 '1|1e308': '1e308' is out of range (numbers from "
                              "-3.4e38 to 3.4e38)"),
              std::string::npos)
        << run.output;
    // The handler that raises the error is asked for level 2, as level 1 went to the first one.
    // The script itself is not stopped by it and goes on to the other answers.
    EXPECT_NE(run.output.find("no wave for 2"), std::string::npos) << "the error is logged";
    EXPECT_NE(run.output.find("stack traceback"), std::string::npos);
    // The number, the table and the empty return are the answers for levels 3, 4 and 5; level 2
    // ended in the error checked above.
    for (int level = 3; level <= 5; ++level) {
        EXPECT_NE(run.output.find("gave no wave for level " + std::to_string(level)),
                  std::string::npos)
            << level;
    }
}

// The first fox is hit by taps queued as pointer input, the second through hud:OnClick, with 1 for
// a fox at smaller x than the hero and 2 otherwise. The 0.6 s after each tap let the swing land
// before the HP is read. `cleared` is the time of the first frame without monsters, and the
// handler's own time stamp for level 2 is measured against it. The saved CurLevelNode runs one
// behind curLevel.
TEST(CombatScriptBinaryTest, SwingsKillAFoxInItsHitsAndTheLastKillRaisesTheLevelThreeSecondsLater) {
    ScriptRun run = RunScript(R"(
        local levels = {}
        mm:AddLuaMonsterHandle(function(level)
            levels[#levels + 1] = {level, Time.time}
            mm:OnAddMonsterList("1|0")
        end)
        wait("level 1", function() return #levels == 1 end, 5)
        wait("the foxes", function() return alive() == 2 end, 2)
        hero.HP = 1e9
        hero.TotHP = 1e9
        hero.attackValue = 40
        local fox = mm.MonsterList[1]
        wait("the front fox", function() return fox.transform.localPosition.x - hx() <= 1.21 end, 15)
        -- A fox of level 1 has 100 HP: three swings of 40.
        local hits, seen = 0, {}
        while alive() == 2 do
            Input.QueuePointer("down", 810, 960)
            coroutine.yield()
            Input.QueuePointer("up", 810, 960)
            hits = hits + 1
            sleep(0.6)
            seen[#seen + 1] = fox.HP
            assert(hits < 10, "the fox does not die")
        end
        print("fox killed in " .. hits .. " hits: " .. table.concat(seen, " "))
        hero.attackValue = 1000
        local second = mm.MonsterList[1]
        wait("the next fox", function()
            return math.abs(second.transform.localPosition.x - hx()) <= 1.25
        end, 5)
        local cleared
        while not cleared do
            hud:OnClick(second.transform.localPosition.x < hx() and 1 or 2)
            local t = Time.time
            while not cleared and Time.time - t < 0.6 do
                if alive() == 0 then cleared = Time.time end
                coroutine.yield()
            end
        end
        wait("level 2", function() return #levels == 2 end, 5)
        local after = levels[2][2] - cleared
        assert(after > 2.9 and after < 3.1, "level 2 came " .. after .. " s after the last kill")
        assert(cm.curLevel == 2 and Prefs.GetInt("CurLevelNode", -1) == 1)
        assert(CombatManager.IsGameSuspend, "a level start pauses the fight")
        print("level 2 three seconds after the last kill")
    )",
                              60);
    // At 40 a swing the fox goes from 100 to 60, 20 and 0: the last swing takes more than is left,
    // and HP stops at zero.
    ExpectLines(run,
                {"fox killed in 3 hits: 60 20 0", "level 2 three seconds after the last kill"});
}

// With 1 HP left a single blow is enough. Setting curLevel to 20 gives node 19; 19 mod 15 is 4,
// the smaller of 4 and 5 is 4, and 19 - 4 makes the checkpoint 15. The best record keeps the 20
// reached, not the checkpoint. The 4 s sleep outlasts the 3 s wait for a level, so a second
// request would show in `levels`, and two alive means that only the new wave stands.
TEST(CombatScriptBinaryTest,
     TheHerosDeathSendsCodeFiveAfterTwoSecondsAndARestartResumesAtTheCheckpoint) {
    ScriptRun run = RunScript(R"(
        local codes = {}
        hud:AddPanelLuaHandle(function(code, skill)
            codes[#codes + 1] = {code, Time.time, skill}
        end)
        assert(codes[1][1] == 4, "registration sends 4 at once")
        local levels = {}
        mm:AddLuaMonsterHandle(function(level)
            levels[#levels + 1] = level
            mm:OnAddMonsterList("1|0")
        end)
        wait("level 1", function() return #levels == 1 end, 5)
        cm:SetPlayerHP(1)
        wait("the hero's death", function() return hero.HP == 0 end, 20)
        local died = Time.time
        local function last() return codes[#codes][1] end
        wait("code 5", function() return last() == 5 end, 3)
        local after = codes[#codes][2] - died
        assert(after > 1.95 and after < 2.05, "code 5 came " .. after .. " s after the death")
        assert(Prefs.GetInt("IsGamePlaying", -1) == 0)
        print("settlement two seconds after the death")

        -- Level 20 reached (node 19), then a restart: the checkpoint is
        -- 19 - min(19 mod 15, 5) = 15 and the fight plays the level after it.
        cm.curLevel = 20
        cm:UpdateCurLevel()
        levels = {}
        local back = cm:GetCurBackLevel()
        assert(back == 15, "reached 20: checkpoint 15 expected, got " .. back)
        hud:OnReStart()
        assert(levels[1] == 16 and #levels == 1,
               "after the checkpoint 15 the restart asks for level 16 only, asked for " ..
               table.concat(levels, ", "))
        assert(Prefs.GetInt("BsetRecord", -1) == 20 and cm.bestLevel == 20)
        assert(hero.HP == hero.TotHP, "the hero is whole again")
        sleep(4)
        assert(#levels == 1 and alive() == 2, "the restarted level is played")
        print("restart plays 16 after the checkpoint 15")
    )",
                              40);
    ExpectLines(run, {"settlement two seconds after the death",
                      "restart plays 16 after the checkpoint 15"});
}

// The shake is sampled for six frames, after which the component must have switched itself off.
// For the map the hero is moved to x 9.9 and gets two frames for the controller to react; the
// panel then standing at x 39.26 must be Map2.
TEST(CombatScriptBinaryTest, KillsShakeTheCameraAndTheMapFollowsTheHero) {
    ScriptRun run = RunScript(R"(
        wait("a level", function() return cm.curLevel >= 1 end, 6)
        local camera = cm.shakeCamera
        hero.previousDirection = 2
        cm:ShakeCamera()
        local xs = {}
        for i = 1, 6 do
            coroutine.yield()
            xs[#xs + 1] = string.format("%.1f", camera.transform.localPosition.x)
        end
        print("shake " .. table.concat(xs, " "))
        assert(not camera.enabled, "the shake ends by itself")

        local map = hero.mapController
        hero.transform.localPosition = Vector3.New(9.9, 0, 0)
        coroutine.yield()
        coroutine.yield()
        assert(map.previousMapIdx == 1, "panel " .. map.previousMapIdx)
        local moved
        for i = 0, map.transform.childCount - 1 do
            local panel = map.transform:GetChild(i)
            if near(panel.localPosition.x, 39.26, 1e-3) then moved = panel end
        end
        assert(moved and moved.gameObject.name == "Map2", "the far panel moved ahead as Map2")
        print("map follows")
    )",
                              20);
    // One frame is three physics steps of 0.02 s at most; the offsets run 0, 0.4, -0.2.
    ExpectLines(run, {"map follows"});
    EXPECT_NE(run.output.find("shake "), std::string::npos);
    // Cuts out the script's own line, so that a 0.4 elsewhere in the log can't satisfy the checks
    // below.
    const size_t at = run.output.find("shake ");
    const std::string shake = run.output.substr(at, run.output.find('\n', at) - at);
    // A frame may cover several physics steps, so no exact list of six values is expected; it is
    // enough that both offsets were seen.
    EXPECT_NE(shake.find("0.4"), std::string::npos) << shake;
    EXPECT_NE(shake.find("-0.2"), std::string::npos) << shake;
    // The last sample has to be back at zero. Comparing three characters also accepts a negative
    // zero, which prints as -0.0.
    EXPECT_EQ(shake.substr(shake.size() - 3), "0.0") << shake;
}

}  // namespace
