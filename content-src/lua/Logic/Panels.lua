-- The panels the fight asks for through the HUD's codes: the skill drop, the answer
-- panel, the weapon gift, the skill offer, the pause panel and the settlement with its
-- resurrection by rewarded video. Each pauses the fight while it is open.
require "Logic/Ui"
require "Logic/Menu"

Panels = {}

-- The game's skill table: id, type, name, overlay (1 stacks), duration in levels, unit,
-- tip. A table of the same shape in the global SkillTable (by id) is used when present.
Panels.Skills = {
    [1] = {1, 1, "Attack +10%", 1, 0, 1, "Attack grows by a tenth"},
    [2] = {2, 1, "Attack +30%", 1, 0, 1, "Attack grows by a third"},
    [3] = {3, 1, "Extra attack", 1, 0, 1, "An extra hit on every strike"},
    [4] = {4, 2, "HP +15%", 1, 0, 1, "More hit points"},
    [5] = {5, 2, "HP +30%", 1, 0, 1, "Many more hit points"},
    [6] = {6, 2, "Lucky heal", 1, 0, 1, "Sometimes heals a tenth"},
    [7] = {7, 3, "Gempower", 0, 3, 2, "A gem blast for 3 levels"},
    [8] = {8, 3, "Telepathy", 0, 0, 1, "Strikes from afar"},
    [9] = {9, 4, "Serum", 1, 0, 1, "Heals in bursts"},
    [10] = {10, 4, "Shield", 0, 0, 1, "Cancels three hits"},
    [11] = {11, 3, "Monster power", 0, 3, 2, "Green form: +30% attack"},
    [12] = {12, 3, "Thor's hammer", 0, 0, 1, "Hammers fall from the sky"},
}

function Panels.SkillRow(id)
    local row = (SkillTable and SkillTable[id]) or Panels.Skills[id]
    return row
end

-- Events reported to the game service.
Panels.Events = {Play = 1, Level = 2, Reward = 3, Death = 4, Revive = 5, Restart = 6}

function Panels.Dot(name, param)
    MyGameAnalyticsMgr.GetInstance():Dot(Panels.Events[name], param)
end

local function combat()
    return CombatManager.Instance()
end

local function level()
    local c = combat()
    return c and c.curLevel or 0
end

local function suspend(on)
    if combat() then
        combat():SetGameSuspend(on)
    end
end

local function sound(name)
    ManagerRegistry.GetManager("SoundManager"):PlaySound(name)
end

function Panels.AddSkill(id)
    local row = Panels.SkillRow(id)
    if not row then
        Util.LogError("Panels: no skill " .. tostring(id) .. " in the skill table")
        return
    end
    SkillManager.Instance():AddSkill(row[1], row[2], row[3], row[4], row[5], row[6], row[7])
    Util.Log("Panels: skill " .. id .. " (" .. row[3] .. ") added")
end

-- Opens a reward panel: the fight waits until the player has picked.
local function openReward(name, fill)
    suspend(true)
    Ui.Open(name, function(panel)
        fill(panel, function(what)
            Ui.Close(name)
            suspend(false)
            sound("reward")
            Panels.Dot("Reward", {panel = name, pick = what, level = level()})
            Util.Log("Panels: " .. name .. " picked " .. what .. " at frame " .. Time.frameCount)
        end)
    end)
end

-- Code 1: three different skills to choose from.
function Panels.SkillDrop()
    local ids = Skills and Skills.DropOffers and Skills.DropOffers() or {}
    while #ids < 3 do
        local id = math.random(1, 12)
        local fresh = true
        for _, other in ipairs(ids) do
            fresh = fresh and other ~= id
        end
        if fresh then
            ids[#ids + 1] = id
        end
    end
    openReward("SkillDrop", function(panel, done)
        for i, id in ipairs(ids) do
            local row = Panels.SkillRow(id)
            local card = "Choice" .. i
            Ui.SetText(panel, card .. "/Label", row[3])
            Ui.SetText(panel, card .. "/Tip", row[7])
            Ui.SetPicture(panel, card .. "/Icon", "Texture/icons/skill" .. id)
            Ui.OnClick(panel, card, function()
                Panels.AddSkill(id)
                done("skill " .. id)
            end)
        end
    end)
end

-- Code 3: a question whose answers are rewards of the combat manager: 1 attack, 2 heal,
-- 4 the axe, 5 more hit points (values in per cent).
Panels.Questions = {
    {"A traveller asks: what do you need most?",
     {{"More strength: attack +30%", 1, 30}, {"A rest: heal 80%", 2, 80},
      {"A bigger weapon: the axe", 4, 0}, {"Toughness: max HP +30%", 5, 30}}},
    {"A wise owl asks: how will you win?",
     {{"By hitting hard: attack +25%", 1, 25}, {"By staying alive: heal 100%", 2, 100},
      {"With an axe", 4, 0}, {"By enduring: max HP +40%", 5, 40}}},
}

function Panels.Answer()
    local index = (math.floor(level() / 4) - 1) % #Panels.Questions + 1
    local q = Panels.Questions[index]
    openReward("Answer", function(panel, done)
        Ui.SetText(panel, "Board/Question", q[1])
        for i, answer in ipairs(q[2]) do
            local path = "Board/Answer" .. i
            Ui.SetText(panel, path .. "/Label", answer[1])
            Ui.OnClick(panel, path, function()
                combat():HandleAnswer(index, answer[2], answer[3])
                done("answer " .. i .. " (reward " .. answer[2] .. ")")
            end)
        end
    end)
end

-- Code 6: the axe.
function Panels.GiftWeapon()
    openReward("GiftWeapon", function(panel, done)
        Ui.OnClick(panel, "Board/TakeButton", function()
            combat():HandleAnswer(0, 4, 0)
            done("the axe")
        end)
    end)
end

-- Code 8: one skill offered.
function Panels.SkillOffer(id)
    local row = Panels.SkillRow(id)
    if not row then
        Util.LogError("Panels: skill offer of unknown skill " .. tostring(id))
        return
    end
    openReward("SkillOffer", function(panel, done)
        Ui.SetText(panel, "Board/Name", row[3])
        Ui.SetText(panel, "Board/Tip", row[7])
        Ui.SetPicture(panel, "Board/Icon", "Texture/icons/skill" .. id)
        Ui.OnClick(panel, "Board/TakeButton", function()
            Panels.AddSkill(id)
            done("skill " .. id)
        end)
    end)
end

-- Code 2 (the pause button) and Escape.
function Panels.Pause()
    if Ui.IsOpen("Pause") or Ui.IsOpen("Settlement") then
        return
    end
    suspend(true)
    Ui.Open("Pause", function(panel)
        Ui.OnClick(panel, "Board/ResumeButton", function()
            Ui.Close("Pause")
            Ui.Close("Settings")
            suspend(false)
        end)
        Ui.OnClick(panel, "Board/SettingsButton", Menu.ShowSettings, true)
        Ui.OnClick(panel, "Board/RestartButton", function()
            Ui.Close("Pause")
            Ui.Close("Settings")
            Panels.Restart()
        end)
    end)
end

function Panels.Resume()
    if Ui.IsOpen("Pause") then
        Ui.Close("Pause")
        Ui.Close("Settings")
        suspend(false)
    end
end

function Panels.Restart()
    Panels.revived = false
    Panels.Dot("Restart", {level = level()})
    Util.Log("Panels: restart from the checkpoint")
    CombatPanelManager.Instance():OnReStart()
end

-- Code 5: the hero died. One resurrection per life by watching a video.
function Panels.Settlement()
    local reached = level()
    local best = Prefs.GetInt("BsetRecord", 0)
    sound("death")
    Panels.Dot("Death", {level = reached, best = best})
    MyGameAnalyticsMgr.GetInstance():SetRank(tostring(reached), tostring(reached))
    Ui.Open("Settlement", function(panel)
        Ui.SetText(panel, "Board/LevelTxt", "Level reached: " .. reached)
        Ui.SetText(panel, "Board/BestTxt", "Your Best:" .. best)
        local back = combat():GetCurBackLevel()
        Ui.SetText(panel, "Board/Hint", "Restart goes back to level " .. math.max(back, 1))
        Ui.SetActive(panel, "Board/ReviveButton", not Panels.revived)
        Ui.OnClick(panel, "Board/RestartButton", function()
            Ui.Close("Settlement")
            Panels.Restart()
        end)
        local watching = false
        Ui.OnClick(panel, "Board/ReviveButton", function()
            if watching then
                return
            end
            watching = true
            -- The buttons wait while the video plays.
            Ui.SetActive(panel, "Board/ReviveButton", false)
            Ui.SetActive(panel, "Board/RestartButton", false)
            RewardedVideoMgr.getInstance():ShowRewardedVideo(function(rewarded)
                watching = false
                if not rewarded then
                    Ui.SetActive(panel, "Board/ReviveButton", true)
                    Ui.SetActive(panel, "Board/RestartButton", true)
                    ManagerRegistry.GetManager("TipsManager"):ShowTips("No video yet: try again")
                    Util.Log("Panels: no reward from the video")
                    return
                end
                Panels.revived = true
                Ui.Close("Settlement")
                sound("revive")
                combat():Resurrection()
                Panels.Dot("Revive", {level = reached})
                Util.Log("Panels: resurrected at level " .. reached)
            end)
        end, true)
    end)
end

-- The HUD's callback codes.
function Panels.OnHud(code, skillId)
    if code == 1 then
        Panels.SkillDrop()
    elseif code == 2 then
        Panels.Pause()
    elseif code == 3 then
        Panels.Answer()
    elseif code == 4 then
        sound("levelup")
        Panels.Dot("Level", {level = level()})
        local hero = combat() and combat().player
        if hero then
            Util.Log("Panels: level " .. level() .. ", hero HP " .. hero.HP .. "/" .. hero.TotHP ..
                     ", attack " .. hero.attackValue)
        end
    elseif code == 5 then
        Panels.Settlement()
    elseif code == 6 then
        Panels.GiftWeapon()
    elseif code == 7 then
        Panels.AddSkill(skillId)
    elseif code == 8 then
        Panels.SkillOffer(skillId)
    end
end
