-- Helpers of the game's test scenes (prepended to each scene's script): waiting, finding
-- the game's panels and tapping their buttons as a finger would (headless: the screen
-- is the 1080 x 1920 design, its centre the canvas' origin).
function Wait(seconds)
    local untilTime = Time.time + seconds
    while Time.time < untilTime do coroutine.yield() end
end

-- Waits up to `seconds` (simulated) for `condition()`; fails with `what` otherwise.
function WaitFor(what, condition, seconds)
    local limit = Time.unscaledTime + (seconds or 30)
    while not condition() do
        if Time.unscaledTime > limit then
            error("gave up waiting for " .. what, 2)
        end
        coroutine.yield()
    end
end

-- Waits for the panel to be open and popped in (a tap during the pop-in misses).
function WaitPanel(name, seconds)
    WaitFor(name, function()
        local panel = PanelOf(name)
        return panel and panel.transform.localScale.x > 0.999
    end, seconds)
    return PanelOf(name)
end

function PanelOf(name)
    local t = DefultObjectManager.getInstance().UIRoot.transform:Find(name .. "Panel")
    return t and t.gameObject
end

function TextOf(panel, path)
    return PanelOf(panel).transform:Find(path).gameObject:GetComponent("Text").text
end

-- Taps the middle of the UI object at `path` under the panel.
function Tap(panel, path)
    local object = PanelOf(panel).transform:Find(path)
    assert(object, panel .. " has no " .. path)
    local c = object.gameObject:GetComponent("RectTransform"):GetWorldCorners()
    local x, y = 540 + (c[1].x + c[3].x) / 2, 960 + (c[1].y + c[3].y) / 2
    Input.QueuePointer("down", x, y)
    coroutine.yield()
    coroutine.yield()
    Input.QueuePointer("up", x, y)
    coroutine.yield()
    coroutine.yield()
end

-- Into the fight, with the game's panels only for the HUD codes in `codes` (all when nil).
function Fight(codes)
    if codes then
        local wanted = {}
        for _, c in ipairs(codes) do wanted[c] = true end
        Combat.PanelHandler = function(code, id)
            if wanted[code] then Panels.OnHud(code, id) end
        end
    end
    Game.PlayNow()
    WaitFor("the fight", function()
        return CombatManager.Instance() ~= nil and CombatManager.Instance().curLevel >= 1
    end)
end

-- Keeps the picture still until the run's screenshot is taken.
function Hold(frame)
    while Time.frameCount < frame do coroutine.yield() end
end
