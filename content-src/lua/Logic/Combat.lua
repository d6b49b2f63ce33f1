-- The fight of the demo: builds the combat scene from the "combat" bundle, hands each
-- level its wave, and answers the HUD's callback codes.
require "Logic/Skills"

Combat = {}

-- Waves per level: entries "template|delay" (templates 1-15 of the monster manager,
-- delay in seconds once the entry is at the head of the queue). The first levels bring
-- a few foxes, then monkeys and birds join and the groups come closer together.
Combat.Waves = {
    "1|0",               -- 1: two foxes
    "1|0,1|5",           -- 2: two foxes on each side, one side after the other
    "2|0,6|5",           -- 3: three foxes, then a monkey
    "1|0,8|4",           -- 4: foxes, then foxes with a monkey
    "2|0,7|4,1|3",       -- 5
    "11|0,2|3",          -- 6: the first bird
    "9|0,12|2.5",        -- 7
    "3|0,10|2.5,1|2",    -- 8
    "13|0,8|2,6|2",      -- 9
    "14|0,15|2,4|1.5",   -- 10
}

-- Past the table: three to five groups drawn from the harder templates, closer together.
function Combat.WaveFor(level)
    local wave = Combat.Waves[level]
    if wave then
        return wave
    end
    local hard = {8, 9, 10, 12, 13, 14, 15, 4, 5}
    local groups = 3 + level % 3
    local entries = {}
    for i = 1, groups do
        local template = hard[(level + i * 3) % #hard + 1]
        local delay = (i == 1) and 0 or math.max(0.5, 2 - level * 0.05)
        entries[#entries + 1] = template .. "|" .. delay
    end
    return table.concat(entries, ",")
end

-- The wave handler: the monster manager asks for each new level's wave.
function Combat.OnWave(level)
    local wave = Combat.WaveFor(level)
    Util.Log("Combat: level " .. level .. " wave " .. wave)
    MonsterManager.Instance():OnAddMonsterList(wave)
end

local codeNames = {
    [1] = "skill drop", [2] = "pause", [3] = "answer panel", [4] = "level started",
    [5] = "settlement", [6] = "weapon gift", [7] = "add skill", [8] = "skill offer",
}

-- The HUD's callback. The codes are logged and handed to the game's panels when it has
-- them; without panels the hero's death restarts the fight after a short pause.
function Combat.OnHud(code, skillId)
    local text = "Combat: HUD code " .. code .. " (" .. (codeNames[code] or "?") .. ")"
    if skillId then
        text = text .. " skill " .. skillId
    end
    Util.Log(text)
    if Combat.PanelHandler then
        Combat.PanelHandler(code, skillId)
        return
    end
    Skills.OnHud(code, skillId)
    if code == 5 then
        local panels = ManagerRegistry.GetManager("PanelManager")
        panels:StartDelayedCall(Combat.RestartPause, function()
            Util.Log("Combat: restart from the checkpoint")
            CombatPanelManager.Instance():OnReStart()
        end)
    end
end

Combat.RestartPause = 2

-- Takes the fight down (the way back to the menu): the next Start builds a new one.
function Combat.Stop()
    if Combat.scene then
        GameObject.Destroy(Combat.scene)
    end
    Combat.scene = nil
    Combat.started = false
    CombatManager.IsGameSuspend = false
end

-- Builds the scene under the main game parent and registers the callbacks.
function Combat.Start(onReady)
    if Combat.started then
        return  -- a second start-up of the scripts keeps the fight it has
    end
    Combat.started = true
    local resources = ManagerRegistry.GetManager("ResourceManager")
    resources:LoadPrefab("combat", "CombatScene", function(assets)
        local template = assets[1]
        if not template then
            Util.LogError("Combat: no CombatScene in the combat bundle")
            return
        end
        local parent = DefultObjectManager.getInstance().MainGameParent
        Combat.scene = GameObject.Instantiate(template, parent)
        CombatPanelManager.Instance():AddPanelLuaHandle(Combat.OnHud)
        MonsterManager.Instance():AddLuaMonsterHandle(Combat.OnWave)
        Util.Log("Combat: the fight is set up")
        if onReady then
            onReady()
        end
    end)
end
