// The built binary with a --script that drives the skill registry and the hero's skill
// and buff hooks through the exposed API only, in the demo's fight: what a pick does,
// the queries, the records handed out, the countdown, removal, the serum's heal, casts
// and the shield, the uses counter and the reset of the buffs; the records as live handles
// on the registry's own records.

#include <gtest/gtest.h>

#include <fstream>

#include "support/LuaWaits.h"
#include "support/Luagame.h"

namespace {

using testsupport::operator+;

// The script works on one registry from ResetData on, each step building on the one before.
// Overlay 1 lets the second Sharp Claws raise the count to 2 on the same record. The id list
// carries a comma after the last id too. Gempower starts with an Actualeffect of 2, so one use
// leaves 1 and the hero can still cast it; a use that reached 0 would take the record out. The HP
// is set to 100 before the serum is picked, which gives the heal a known sum to be compared with.
TEST(SkillsScriptBinaryTest, TheRegistryAndTheHeroesSkillHooksWorkFromTheScripts) {
    testsupport::TempDir dir;
    // The wait helper is written ahead of the script, which calls wait(). Near the script's end
    // ResetBuff has to clear the shield both in the registry, where ExcDefenseBuff turns false,
    // and on the hero's object. The Add hooks after it act on the hero directly, without a new
    // pick, and set the AttVal they are given.
    std::ofstream(dir.File("skills.lua")) << testsupport::kLuaWaitInGameTime << R"(
        Combat.PanelHandler = nil
        Skills.AutoPick = false
        Game.PlayNow()
        wait("the fight", function() return SkillManager.Instance() ~= nil end, 10)
        local skills = SkillManager.Instance()
        local hero = CombatManager.Instance().player
        wait("the hero's first run", function() return hero.TotHP > 0 end, 5)

        assert(skills.Skill_Id_Gempower == 7 and skills.Skill_Id_Telepathy == 8 and
               skills.Skill_Id_WoverineSerum == 9 and skills.Skill_Id_CaptainShield == 10 and
               skills.Skill_Id_PowerofMonster == 11 and skills.Skill_Id_ThorsHammer == 12,
               "the six ids")
        assert(skills.player.TotHP == hero.TotHP, "the registry's hero")

        skills:ResetData()
        assert(skills:GetPlayerHaveSkillIds() == "", "empty")
        local attack = hero.attackValue
        skills:AddSkill(1, 1, "Sharp Claws", 1, 0, 1, "+10%")
        skills:AddSkill(1, 1, "Sharp Claws", 1, 0, 1, "+10%")
        assert(skills:GetSkillCount(1) == 2 and hero.attackValue > attack, "stacked bonus")
        skills:AddSkill(7, 2, "Gempower", 0, 2, 2, "blasts")
        skills:AddSkill(10, 3, "CaptainShield", 0, 0, 0, "three hits")
        assert(skills:GetPlayerHaveSkillIds() == "1,7,10,", skills:GetPlayerHaveSkillIds())
        assert(skills:ExcDefenseBuff(), "the shield is up")
        assert(hero.buff_CaptainShield.gameObject.activeSelf, "and shown")

        local dic = skills.skillDic
        assert(dic[7].Name == "Gempower" and dic[1].Count == 2 and dic[10].Id == 10 and
               dic[2] == nil, "the records by id")
        local record = skills:GetSkill(7)
        assert(record.Actualeffect == 2 and record:IsContinueding() and record.Tips == "blasts")
        assert(skills:CheckAttackUseing(7) ~= nil and skills:CheckAttackUseing(2) == nil)
        assert(skills:GetSkill(3) == nil and skills:GetSkillActualeffect(3) == 0)

        skills:UseOnceSkillActualeffect(7)
        assert(skills:GetSkillActualeffect(7) == 1, "one level spent")
        assert(hero:CheckSkill_Gempower() and not hero:CheckSkill_Telepathy())
        hero:ReleaseSkillGempower()
        skills:AddSkill(8, 2, "Telepathy", 0, 0, 0, "")
        assert(hero:CheckSkill_Telepathy())
        local t = Time.time
        while Time.time - t < 0.6 do coroutine.yield() end
        hero:ReleaseSkillTelepathy()
        skills:AddSkill(12, 2, "Thor's hammer", 0, 0, 0, "")
        hero:ReleaseSkillThorsHammer()

        skills:RemoveSkill(1)
        assert(skills:GetSkill(1) == nil and skills:GetSkillCount(1) == 0, "removed")

        hero.HP = 100
        skills:AddSkill(9, 3, "WoverineSerum", 1, 0, 1, "")
        local heal = skills:GetSkill(9):GetHp()
        assert(heal > 0 and hero.buff_WoverineSerum.gameObject.activeSelf)
        skills:ReleaseSKill(9)
        assert(math.abs(hero.HP - (100 + heal)) < 1e-6, "the serum's heal: " .. hero.HP)

        hero:UpdateSkillUseProgress(10, 3, 2)
        local counter = hero.goSkillCount
        assert(counter.activeSelf, "the counter shows")
        hero:ResetBuff()
        assert(not skills:ExcDefenseBuff() and not counter.activeSelf and
               not hero.buff_CaptainShield.gameObject.activeSelf, "buffs reset")
        hero:AddBuffCaptainShield(true)
        hero:AddBuffWoverineSerum(true)
        assert(hero.buff_CaptainShield.gameObject.activeSelf and
               hero.buff_WoverineSerum.gameObject.activeSelf, "shown again by their hooks")
        hero:AddSkillTelepathy(77)
        assert(hero.skill_Telepathy.AttVal == 77, "the hook's attack value")
        hero:AddSkillGempower(33)
        assert(hero.skill_Gempower.AttVal == 33 and hero:CheckSkill_Gempower())
        hero:AddSkillThorsHammer(44)
        assert(hero.skill_ThorsHammer.AttVal == 44)
        hero:AddSkillPowerofMonster()
        print("skills script done")
    )";
    // There is no --autoplay here: the blast, the strike and the volley looked for below answer
    // the script's own ReleaseSkill calls.
    auto run = testsupport::RunLuagame(
        testsupport::HeadlessIn(dir.Path()) +
        std::vector<std::string>{"--seconds", "20", "--script", dir.File("skills.lua")});
    const std::string out = run.Output();
    EXPECT_EQ(run.code, 0) << out;
    // The whole run has to stay free of logged errors, which also covers failures that the
    // script's asserts don't see.
    EXPECT_EQ(out.find("[error]"), std::string::npos) << out;
    // The first line is printed after the last hook, so it shows that no assert failed on the way.
    // The other three come from the game and show that the releases took effect, which the script
    // doesn't check itself.
    for (const char* line : {"skills script done", "Skills: Gempower blast at x",
                             "Skills: Telepathy strike", "Skills: ThorsHammer volley"}) {
        EXPECT_NE(out.find(line), std::string::npos) << line << "\n" << out;
    }
}

// A record a script holds is the registry's record: what it writes, the registry and every
// other handle see; what the registry does, the held record shows; once the record leaves
// the registry (removed, spent, reset, even if its id comes back) using it is a Lua error.
TEST(SkillsScriptBinaryTest, HeldRecordsAreLiveHandlesAndARemovedOneIsALuaError) {
    testsupport::TempDir dir;
    // No wait helper is needed, since this script polls for the registry itself and raises an
    // error after 10 s. The uses of dead handles are kept as functions so that pcall can catch the
    // error of each one; %d+ in the expected message stands for the skill's id.
    std::ofstream(dir.File("records.lua")) << R"(
        Combat.PanelHandler = nil
        Skills.AutoPick = false
        Game.PlayNow()
        local t = Time.time
        while SkillManager.Instance() == nil do
            if Time.time - t > 10 then error("timed out waiting for the fight") end
            coroutine.yield()
        end
        local skills = SkillManager.Instance()
        skills:ResetData()

        skills:AddSkill(12, 2, "Thor's hammer", 0, 0, 0, "")
        local hammer = skills:GetSkill(12)
        local again = skills:GetSkill(12)
        assert(hammer == again and hammer == skills.skillDic[12], "one record, one identity")
        assert(hammer.CDTime == 30 and hammer.CDTimer == 0, "the hammer's cooldown")
        hammer:UpdateCDTime(5)
        assert(again.CDTimer == 5, "a second handle sees the update: " .. again.CDTimer)
        -- 5 + 25 reaches the 30 s cooldown only if the registry kept the 5.
        skills:UpdateSkillCDTime(25)
        assert(hammer.CDTimer == 0, "the registry advanced the same record: " .. hammer.CDTimer)

        skills:AddSkill(1, 1, "Sharp Claws", 1, 0, 1, "+10%")
        local claws = skills:GetSkill(1)
        skills:AddSkill(1, 1, "Sharp Claws", 1, 0, 1, "+10%")
        assert(claws.Count == 2, "a held record is not stale: " .. claws.Count)
        claws.Count = 5
        claws.Name = "Sharper Claws"
        assert(skills:GetSkillCount(1) == 5 and skills:GetSkill(1).Name == "Sharper Claws",
               "writes reach the registry")
        assert(not pcall(function() claws.Id = 3 end), "the id is the registry's key")
        assert(not pcall(function() claws.Count = "many" end), "a wrong type is refused")

        skills:AddSkill(7, 2, "Gempower", 0, 2, 2, "blasts")
        local gem = skills:CheckAttackUseing(7)
        gem.Actualeffect = 1
        assert(skills:GetSkillActualeffect(7) == 1, "the duration written through the handle")
        skills:UseOnceSkillActualeffect(7)

        skills:RemoveSkill(1)
        skills:AddSkill(1, 1, "Sharp Claws", 1, 0, 1, "+10%")
        local uses = {
            {"count of a removed record", function() return claws.Count end},
            {"write to a removed record", function() claws.Count = 1 end},
            {"method of a removed record", function() return claws:GetAttack() end},
            {"a spent record", function() return gem:IsContinueding() end},
        }
        skills:ResetData()
        uses[#uses + 1] = {"a record after the reset", function() hammer:UpdateCDTime(1) end}
        for _, use in ipairs(uses) do
            local ok, message = pcall(use[2])
            assert(not ok, use[1] .. " did not fail")
            assert(string.find(message, "Attempt to use removed Skill %d+: it is no longer " ..
                               "in the skill registry"), use[1] .. ": " .. tostring(message))
        end
        assert(skills:GetSkill(1) == nil and skills:GetSkillCount(1) == 0, "the reset holds")
        print("records checked")
    )";
    auto run = testsupport::RunLuagame(
        testsupport::HeadlessIn(dir.Path()) +
        std::vector<std::string>{"--seconds", "20", "--script", dir.File("records.lua")});
    const std::string out = run.Output();
    EXPECT_EQ(run.code, 0) << out;
    // The refused writes and the uses of removed records are caught by pcall, so even this run,
    // which provokes errors on purpose, must log none.
    EXPECT_EQ(out.find("[error]"), std::string::npos) << out;
    // Printed last, after the loop over the dead handles; an error outside a pcall would end the
    // script before it.
    EXPECT_NE(out.find("records checked"), std::string::npos) << out;
}

}  // namespace
