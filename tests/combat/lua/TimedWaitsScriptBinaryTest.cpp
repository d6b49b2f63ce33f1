// The built binary in an autoplay fight, with a --script that hands every operation
// taking a delay or a duration a NaN or an infinite one: each is a Lua error at the call,
// and the fight's timed waits (delayed calls, spawns, cooldowns) still come due after it.

#include <gtest/gtest.h>

#include <fstream>

#include "support/LuaWaits.h"
#include "support/Luagame.h"

namespace {

using testsupport::operator+;

// Each of the seven operations is given NaN, both infinities and 1e39, which is finite as Lua's
// double but beyond a float's largest value of about 3.4e38. The message is searched as plain
// text, with one wording for seconds and another for the two component properties. Afterwards a
// 0.5 s call must fire within 2 s and the level must rise. math.max lifts a curLevel of 0 to 1,
// because reaching level 1 takes no kills and would prove nothing about the spawns.
TEST(TimedWaitsScriptBinaryTest, NonFiniteDelaysAreRefusedAndTheFightGoesOn) {
    testsupport::TempDir dir;
    std::ofstream(dir.File("waits.lua")) << testsupport::kLuaWaitInGameTime << R"(
        wait("the fight", function() return SkillManager.Instance() ~= nil end, 20)
        local panels = ManagerRegistry.GetManager("PanelManager")
        local skills = SkillManager.Instance()
        local monsters = MonsterManager.Instance()
        local follow = GameObject.New("Follower"):AddComponent("FollowTarget")
        skills:AddSkill(7, 2, "Gempower", 0, 2, 2, "blasts")
        local record = skills:GetSkill(7)
        local calls = {
            {"StartDelayedCall", function(v) panels:StartDelayedCall(v, function() end) end,
             "finite number of seconds expected"},
            {"UpdateSkillCDTime", function(v) skills:UpdateSkillCDTime(v) end,
             "finite number of seconds expected"},
            {"UpdateCDTime", function(v) record:UpdateCDTime(v) end,
             "finite number of seconds expected"},
            {"CDTime", function(v) record.CDTime = v end, "finite number of seconds expected"},
            {"CDTimer", function(v) record.CDTimer = v end, "finite number of seconds expected"},
            {"checkGenerateMonstersInterval",
             function(v) monsters.checkGenerateMonstersInterval = v end,
             "expected a finite number"},
            {"smoothTime", function(v) follow.smoothTime = v end, "expected a finite number"},
        }
        for _, call in ipairs(calls) do
            for _, bad in ipairs({0/0, 1/0, -1/0, 1e39}) do
                local ok, err = pcall(call[2], bad)
                assert(not ok, call[1] .. " took " .. tostring(bad))
                assert(err:find(call[3], 1, true), call[1] .. ": " .. err)
            end
        end
        print("refused: " .. select(2, pcall(panels.StartDelayedCall, panels, 0/0, print)))

        local fired
        panels:StartDelayedCall(0.5, function() fired = true end)
        wait("a delayed call after the refused ones", function() return fired end, 2)
        -- Level 1 comes with the fight's start; the next one needs spawns and kills.
        local level = math.max(CombatManager.Instance().curLevel, 1)
        wait("the next level", function() return CombatManager.Instance().curLevel > level end, 120)
        print("the fight went on")
    )";
    // The script never calls Game.PlayNow: autoplay brings up the fight and plays it, so that the
    // next level can come. The 300 s cover the script's waits, at most 20 + 2 + 120 = 142 s.
    auto run = testsupport::RunLuagame(testsupport::HeadlessIn(dir.Path()) +
                                       std::vector<std::string>{"--autoplay", "--seconds", "300",
                                                                "--script", dir.File("waits.lua")});
    EXPECT_EQ(run.code, 0) << run.Output();
    // Printed only once every call in the table has been refused; select(2, ...) picks the message
    // that pcall returns after its false.
    EXPECT_NE(run.Output().find("refused: "), std::string::npos) << run.Output();
    // Some platforms print 0/0 as -nan; the message has to read nan without a sign.
    EXPECT_NE(run.Output().find("finite number of seconds expected, got nan"), std::string::npos)
        << run.Output();
    EXPECT_NE(run.Output().find("the fight went on"), std::string::npos) << run.Output();
}

}  // namespace
