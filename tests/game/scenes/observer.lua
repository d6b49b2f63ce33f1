-- Watches a whole autoplay run without touching it, and reports what happened: the best
-- level, the skills picked and how often they struck, the deaths and the restarts.
local best, picked, skillHits, skillFrames, deaths, wasDead = 0, {}, 0, 0, 0, false
local lastFrame = RunFrames - 2
while Time.frameCount < lastFrame do
    local combat = CombatManager.Instance()
    if combat and combat.player then
        best = math.max(best, combat.curLevel)
        local ids = SkillManager.Instance():GetPlayerHaveSkillIds()
        for id in ids:gmatch("(%d+),") do picked[id] = true end
        local hits = MonsterManager.Instance().MonsterBeSkillAttackList
        if #hits > 0 then skillHits = skillHits + 1 end
        if combat.player.skeletonAnimation.skinName == "Green" then
            skillFrames = skillFrames + 1
        end
        local dead = combat.player.currentState == "Death"
        if dead and not wasDead then deaths = deaths + 1 end
        wasDead = dead
    end
    coroutine.yield()
end
local names = {}
for id in pairs(picked) do names[#names + 1] = id end
table.sort(names, function(a, b) return tonumber(a) < tonumber(b) end)
print(string.format("observed: best %d, skills %s, skill hits %d, skill form frames %d, deaths %d",
                    best, table.concat(names, " "), skillHits, skillFrames, deaths))
