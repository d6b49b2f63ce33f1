-- A player at a human pace, for scripts/make-session-recording: it looks at the screen
-- (reads where things are) and only touches it: every input is a pointer event, so the
-- recording of its run replays without this script. The session: the menu, a card
-- dropped on a bonus, the fight up to level 5 with each reward panel answered, a death
-- and the revive by video, the pause, the main menu, and a new game from there.
local function wait(seconds)
    local untilTime = Time.unscaledTime + seconds
    while Time.unscaledTime < untilTime do coroutine.yield() end
end

local function panel(name)
    local t = DefultObjectManager.getInstance().UIRoot.transform:Find(name .. "Panel")
    return t and t.gameObject.activeInHierarchy and t.transform.localScale.x > 0.999 and t.gameObject
end

local function waitFor(condition, seconds)
    local limit = Time.unscaledTime + (seconds or 60)
    while not condition() do
        if Time.unscaledTime > limit then error("the player gave up waiting", 2) end
        coroutine.yield()
    end
end

local function middle(object)
    local c = object:GetComponent("RectTransform"):GetWorldCorners()
    return 540 + (c[1].x + c[3].x) / 2, 960 + (c[1].y + c[3].y) / 2
end

-- A finger's tap: down, held a few frames, up.
local function touch(x, y)
    Input.QueuePointer("down", x, y)
    for _ = 1, 5 do coroutine.yield() end
    Input.QueuePointer("up", x, y)
    coroutine.yield()
end

local function press(name, path)
    local object = panel(name).transform:Find(path)
    assert(object, name .. " has no " .. path)
    wait(0.9)  -- reading the panel first
    touch(middle(object.gameObject))
end

local function combat() return CombatManager.Instance() end

-- The reward panels, answered with their first offer.
local rewards = {
    {"SkillDrop", "Choice1"}, {"Answer", "Board/Answer1"}, {"GiftWeapon", "Board/TakeButton"},
    {"SkillOffer", "Board/TakeButton"},
}

local function answerRewards()
    for _, r in ipairs(rewards) do
        if panel(r[1]) then
            press(r[1], r[2])
            wait(0.5)
            return true
        end
    end
    return false
end

-- Taps toward the nearest monster about three times a second until `done()`.
local function fight(done)
    while not done() do
        if not answerRewards() then
            local hero = combat() and combat().player
            local x = 810
            if hero then
                local hx, nearest = hero.transform.position.x, nil
                for _, m in ipairs(MonsterManager.Instance().MonsterList) do
                    if m and m.HP > 0 then
                        local dx = m.transform.position.x - hx
                        if not nearest or math.abs(dx) < math.abs(nearest) then nearest = dx end
                    end
                end
                if nearest and nearest < 0 then x = 270 end
            end
            if not CombatManager.IsGameSuspend then touch(x, 700) end
            wait(0.3)
        end
    end
end

local function startGame()
    waitFor(function() return panel("Menu") end)
    press("Menu", "PlayButton")
    waitFor(function() return panel("Cards") and panel("Cards").transform:Find("CardChoiceExtras") end)
    wait(1.2)
    -- Lift the first card off the strip and carry it onto the first bonus.
    local cards = panel("Cards")
    local fx, fy = middle(cards.transform:Find("Strip/Content"):GetChild(0):Find("Icon").gameObject)
    local tx, ty = middle(cards.transform:Find("Areas/1/Target").gameObject)
    Input.QueuePointer("down", fx, fy)
    coroutine.yield()
    for i = 1, 30 do
        local f = i / 30
        Input.QueuePointer("move", fx + (tx - fx) * f, fy + 40 + (ty - fy - 40) * f)
        coroutine.yield()
    end
    Input.QueuePointer("up", tx, ty)
    coroutine.yield()
    press("Cards", "CardChoiceExtras/FightButton")
    waitFor(function() return combat() and combat().curLevel >= 1 end)
end

local function dead() return panel("Settlement") ~= false and panel("Settlement") ~= nil end

startGame()
local revived = false
while not revived do
    fight(function() return dead() or combat().curLevel >= 5 end)
    if not dead() then
        -- Level 5: the player takes the level's reward, then looks away and the monsters win.
        waitFor(function()
            answerRewards()
            return dead()
        end, 300)
    end
    local board = panel("Settlement").transform:Find("Board/ReviveButton")
    if board.gameObject.activeSelf then
        press("Settlement", "Board/ReviveButton")
        waitFor(function() return not panel("Settlement") end, 30)
        revived = true
    else
        press("Settlement", "Board/RestartButton")
        wait(1)
    end
end
-- After the revive: a few more seconds of the fight, then the pause and the menu.
local untilTime = Time.unscaledTime + 6
fight(function() return Time.unscaledTime > untilTime or dead() end)
if not dead() then
    wait(0.6)
    local hud = CombatPanelManager.Instance().gameObject
    touch(middle(hud.transform:Find("PauseButton").gameObject))
    waitFor(function() return panel("Pause") end)
    press("Pause", "Board/MenuButton")
else
    press("Settlement", "Board/MenuButton")
end
startGame()
untilTime = Time.unscaledTime + 4
fight(function() return Time.unscaledTime > untilTime end)
print("the session is played")
