-- The panels the fight asks for through the HUD's codes: the skill drop, the answer
-- panel, the weapon gift, the skill offer, the pause panel and the settlement with its
-- resurrection by rewarded video. Each pauses the fight while it is open. The pause and
-- the settlement also lead back to the main menu, leaving the fight.
require "Logic/Ui"
require "Logic/Menu"
require "Logic/Skills"
require "Logic/PlayGuide"

Panels = {}

-- The skills come from the one skill table, Skills.Table (Logic/Skills).
function Panels.SkillRow(id)
    return Skills.Table[id]
end

-- The skill drops deal from a shuffled deck of every skill in the table: each skill is
-- offered as often as any other, and all of them within a few drops; an empty deck is
-- shuffled anew.
Panels.deck = {}

function Panels.DealSkills(count)
    count = math.min(count, #Skills.Table)
    local ids = {}
    while #ids < count do
        if #Panels.deck == 0 then
            for id in pairs(Skills.Table) do
                Panels.deck[#Panels.deck + 1] = id
            end
            table.sort(Panels.deck)  -- pairs has no fixed order; the shuffle alone decides
            for i = #Panels.deck, 2, -1 do
                local j = math.random(1, i)
                Panels.deck[i], Panels.deck[j] = Panels.deck[j], Panels.deck[i]
            end
        end
        local id = table.remove(Panels.deck)
        local fresh = true
        for _, other in ipairs(ids) do
            fresh = fresh and other ~= id
        end
        if fresh then
            ids[#ids + 1] = id
        end
    end
    return ids
end

-- The first drops of a session introduce the four skills that act in the fight, one per
-- drop between the two attack bonuses, so a new player meets each of them early; after
-- them every drop deals from the deck.
Panels.Introductions = {10, 8, 7, 12}
Panels.introduced = 0

function Panels.DropOffers()
    if Panels.introduced < #Panels.Introductions then
        Panels.introduced = Panels.introduced + 1
        return {1, Panels.Introductions[Panels.introduced], 2}
    end
    return Panels.DealSkills(3)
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

-- The panels that hold the fight while they are open.
Panels.Holding = {"SkillDrop", "Answer", "GiftWeapon", "SkillOffer", "Pause", "Settlement"}

-- Lets the fight go on once `closing` goes, unless another holding panel is still open
-- (a reward can open over the pause panel, the pause over a reward).
local function resumeAfter(closing)
    for _, name in ipairs(Panels.Holding) do
        if name ~= closing and Ui.IsOpen(name) then
            return
        end
    end
    suspend(false)
end

function Panels.AddSkill(id)
    local row = Panels.SkillRow(id)
    if not row then
        Util.LogError("Panels: no skill " .. tostring(id) .. " in the skill table")
        return
    end
    SkillManager.Instance():AddSkill(row[1], row[2], row[3], row[4], row[5], row[6], row[7])
    Util.Log("Panels: skill " .. id .. " (" .. row.label .. ") added")
end

-- Opens a reward panel: the fight waits until the player has picked.
local function openReward(name, fill)
    suspend(true)
    Ui.Open(name, function(panel)
        fill(panel, function(what)
            Ui.Close(name)
            resumeAfter(name)
            sound("reward")
            Panels.Dot("Reward", {panel = name, pick = what, level = level()})
            Util.Log("Panels: " .. name .. " picked " .. what .. " at frame " .. Time.frameCount)
        end)
    end)
end

-- Code 1: three different skills to choose from.
function Panels.SkillDrop()
    local ids = Panels.DropOffers()
    Util.Log("Panels: the skill drop offers " .. table.concat(ids, ", "))
    openReward("SkillDrop", function(panel, done)
        for i, id in ipairs(ids) do
            local row = Panels.SkillRow(id)
            local card = "Choice" .. i
            Ui.SetText(panel, card .. "/Label", row.label)
            Ui.SetText(panel, card .. "/Tip", row.text)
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
        Ui.SetText(panel, "Board/Name", row.label)
        Ui.SetText(panel, "Board/Tip", row.text)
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
        Ui.OnClick(panel, "Board/ResumeButton", Panels.Resume)
        Ui.OnClick(panel, "Board/SettingsButton", Menu.ShowSettings, true)
        Ui.OnClick(panel, "Board/RestartButton", function()
            Ui.Close("Pause")
            Ui.Close("Settings")
            Panels.Restart()
        end)
        Ui.OnClick(panel, "Board/MenuButton", Panels.ToMenu)
    end)
end

function Panels.Resume()
    if Ui.IsOpen("Pause") then
        Ui.Close("Pause")
        Ui.Close("Settings")
        resumeAfter("Pause")
    end
end

-- The kills of the fight so far: the host counts every kill of the program's run, the
-- fight's own count from where it began (its start or its last restart).
Panels.killsAtStart = 0

function Panels.FightBegins()
    Panels.killsAtStart = combat() and combat().killCount or 0
end

function Panels.Kills()
    return combat() and combat().killCount - Panels.killsAtStart or 0
end

-- Back to the main menu from the pause or the game over: the fight is left for good (the
-- next Play starts a new one from the first level), its panels close with it.
Panels.ShowMenu = nil  -- set by the game: opens the main menu

function Panels.ToMenu()
    for _, name in ipairs(Panels.Holding) do
        Ui.Close(name)
    end
    Ui.Close("Settings")
    Panels.revived = false
    Util.Log("Panels: back to the main menu at level " .. level())
    Combat.Stop()
    if Panels.ShowMenu then
        Panels.ShowMenu()
    end
end

function Panels.Restart()
    Panels.revived = false
    Panels.FightBegins()
    Panels.Dot("Restart", {level = level()})
    Util.Log("Panels: restart from the checkpoint")
    CombatPanelManager.Instance():OnReStart()
end

-- Code 5: the hero died. One resurrection per life by watching a video. The settlement
-- shows the level, the kills and the best level, and a revive, a restart and the menu.
Panels.SettlementStep = 200  -- from one button's middle to the next one's
Panels.SettlementHintGap = 140  -- from the last button's middle to the hint's
function Panels.Settlement()
    local reached = level()
    local best = Prefs.GetInt("BsetRecord", 0)
    sound("death")
    Panels.Dot("Death", {level = reached, best = best})
    MyGameAnalyticsMgr.GetInstance():SetRank(tostring(reached), tostring(reached))
    Ui.Open("Settlement", function(panel)
        Ui.SetText(panel, "Board/LevelTxt", "Level reached: " .. reached)
        Ui.SetText(panel, "Board/KillsTxt", "Kills: " .. Panels.Kills())
        Ui.SetText(panel, "Board/BestTxt", "Your Best:" .. best)
        -- The checkpoint counts as done: the restarted fight plays the level after it.
        local back = combat():GetCurBackLevel()
        Ui.SetText(panel, "Board/Hint", "Restart goes back to level " .. back + 1)
        -- Without the revive (used in this life) the buttons below move up into its place.
        local canRevive = not Panels.revived
        Ui.SetActive(panel, "Board/ReviveButton", canRevive)
        local top = Ui.Find(panel, "Board/ReviveButton"):GetComponent("RectTransform").anchoredPosition.y
        local step = Panels.SettlementStep
        local below = canRevive and 1 or 0
        for i, name in ipairs({"RestartButton", "MenuButton"}) do
            local rect = Ui.Find(panel, "Board/" .. name):GetComponent("RectTransform")
            rect.anchoredPosition = Vector2.New(0, top - step * (i - 1 + below))
        end
        local hint = Ui.Find(panel, "Board/Hint"):GetComponent("RectTransform")
        hint.anchoredPosition = Vector2.New(0, top - step * (1 + below) - Panels.SettlementHintGap)
        Ui.OnClick(panel, "Board/RestartButton", function()
            Ui.Close("Settlement")
            Panels.Restart()
        end)
        Ui.OnClick(panel, "Board/MenuButton", Panels.ToMenu)
        local watching = false
        Ui.OnClick(panel, "Board/ReviveButton", function()
            if watching then
                return
            end
            watching = true
            -- The buttons wait while the video plays.
            for _, name in ipairs({"ReviveButton", "RestartButton", "MenuButton"}) do
                Ui.SetActive(panel, "Board/" .. name, false)
            end
            RewardedVideoMgr.getInstance():ShowRewardedVideo(function(rewarded)
                watching = false
                if not rewarded then
                    for _, name in ipairs({"ReviveButton", "RestartButton", "MenuButton"}) do
                        Ui.SetActive(panel, "Board/" .. name, true)
                    end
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
        if hero and level() > 0 then  -- level 0: the fight is set up, the hero not yet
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
