-- The fight with monsters on both sides of the hero, held still: the first level's foxes
-- come from the right, a second group of foxes is sent from the left.
Fight({})
MonsterManager.Instance():AddMonster(true, 1)
local hero = CombatManager.Instance().player
WaitFor("monsters on both sides", function()
    local left, right = false, false
    for _, m in ipairs(MonsterManager.Instance().MonsterList) do
        if m and m.HP > 0 then
            local dx = m.transform.position.x - hero.transform.position.x
            left = left or (dx < -1 and dx > -3.2)
            right = right or (dx > 1 and dx < 3.2)
        end
    end
    return left and right
end, 120)
CombatManager.Instance():SetGameSuspend(true)
Hold(ShotFrame + 1)
