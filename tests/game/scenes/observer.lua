-- Watches a whole autoplay run without touching it, and reports what happened: the best
-- level, the skills picked and the deaths (the skills' uses are in the run's summary).
local best, picked, deaths, wasDead = 0, {}, 0, false
local lastFrame = RunFrames - 2
while Time.frameCount < lastFrame do
    local combat = CombatManager.Instance()
    if combat and combat.player then
        best = math.max(best, combat.curLevel)
        local ids = SkillManager.Instance():GetPlayerHaveSkillIds()
        for id in ids:gmatch("(%d+),") do picked[id] = true end
        local dead = combat.player.currentState == "Death"
        if dead and not wasDead then deaths = deaths + 1 end
        wasDead = dead
    end
    coroutine.yield()
end
local names = {}
for id in pairs(picked) do names[#names + 1] = id end
table.sort(names, function(a, b) return tonumber(a) < tonumber(b) end)
print(string.format("observed: best %d, skills %s, deaths %d", best, table.concat(names, " "),
                    deaths))
