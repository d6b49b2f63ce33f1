-- The demo's skills and buffs, and the rewards of the fight without panels. The host's
-- skill registry knows what each id does; this table gives the rest, for the registry
-- and for the game's panels alike. Without the game's panels (Combat.PanelHandler unset)
-- every reward code is answered here at once.
Skills = {}

-- Rows: id, type, name, overlay, actualeffect, unit, tips (what the registry is given),
-- and for the panels a short `label` and `text` that fit on a card.
-- Types: 1 stat bonus, 2 active skill, 3 buff. Units: 0 none, 1 percent, 2 levels.
-- overlay 1: a new pick stacks; other values restart the count at 1.
-- actualeffect: levels a level-bound skill lasts (Gempower, PowerofMonster), else 0.
Skills.Table = {
    [1] = {1, 1, "Sharp Claws", 1, 0, 1, "Attack +10% of the base attack, more with each pick",
            label = "Attack +10%", text = "Adds 10% of the base attack"},
    [2] = {2, 1, "Berserk", 1, 0, 1, "Attack +30% of the base attack, more with each pick",
            label = "Attack +30%", text = "Adds 30% of the base attack"},
    [3] = {3, 1, "Keen Edge", 1, 0, 1, "Extra attack of 8% of the base attack",
            label = "Extra attack", text = "8% more on every hit"},
    [4] = {4, 1, "Tough Hide", 1, 0, 1, "Hit-point limit +15% of the base",
            label = "HP +15%", text = "Max HP +15% of the base"},
    [5] = {5, 1, "Giant Heart", 1, 0, 1, "Hit-point limit +30% of the base",
            label = "HP +30%", text = "Max HP +30% of the base"},
    [6] = {6, 1, "Lucky Potion", 0, 0, 1, "A 15% chance to heal 10% of the hit points",
            label = "Lucky heal", text = "15% chance to heal 10% HP"},
    [7] = {7, 2, "Gempower", 0, 3, 2, "Every swing sets off a gem blast, for 3 levels",
            label = "Gempower", text = "A gem blast at every swing, 3 levels"},
    [8] = {8, 2, "Telepathy", 0, 0, 0, "Every swing sends a strike at the first monster",
            label = "Telepathy", text = "Every swing strikes from afar"},
    [9] = {9, 3, "WoverineSerum", 1, 0, 1, "Five heals of 5% every 30 seconds",
            label = "Serum", text = "Heals in bursts"},
    [10] = {10, 3, "CaptainShield", 0, 0, 0, "The next three hits do no harm",
             label = "Shield", text = "Cancels three hits"},
    [11] = {11, 2, "PowerofMonster", 0, 2, 2,
             "Attack +30% for 2 levels, at the price of 15% of the hit points",
             label = "Monster power", text = "+30% attack for 2 levels, costs 15% HP"},
    [12] = {12, 2, "Thor's hammer", 0, 0, 0, "Every 30 seconds hammers fall on both sides",
             label = "Thor's hammer", text = "Hammers fall from the sky"},
}

-- What the skill drops offer: sets of three, one after the other over the whole run
-- (restarts included), each a skill between two attack bonuses.
Skills.DropSets = {{1, 9, 2}, {3, 7, 1}, {2, 12, 3}, {1, 10, 2}, {3, 8, 1}}
Skills.nextDrop = 1

function Skills.DropOffers()
    local offers = Skills.DropSets[Skills.nextDrop]
    Skills.nextDrop = Skills.nextDrop % #Skills.DropSets + 1
    return {offers[1], offers[2], offers[3]}
end

-- The offer taken without panels: the first that is not a stat bonus.
function Skills.Pick(offers)
    for _, id in ipairs(offers) do
        if Skills.Table[id][2] ~= 1 then
            return id
        end
    end
    return offers[1]
end

-- What the answer panel's first answer gives without panels: the first skill of the
-- ring the hero does not hold yet; the ring moves on past it.
Skills.AnswerOrder = {8, 10, 12, 7, 9}
Skills.next = {}

-- The ids the hero holds, from the registry's "7,10," listing.
function Skills.Held()
    local held = {}
    local skills = SkillManager.Instance()
    if not skills then
        return held
    end
    for id in string.gmatch(skills:GetPlayerHaveSkillIds(), "(%d+),") do
        held[tonumber(id)] = true
    end
    return held
end

-- Up to `count` offers from the ring `order`, skills not yet held first; the ring moves
-- on past the first offer.
function Skills.Offers(order, count)
    local held = Skills.Held()
    local start = Skills.next[order] or 1
    local offers = {}
    for pass = 1, 2 do
        for i = 0, #order - 1 do
            local id = order[(start - 1 + i) % #order + 1]
            local fresh = not held[id]
            if #offers < count and fresh == (pass == 1) then
                offers[#offers + 1] = id
            end
        end
    end
    for i, id in ipairs(order) do
        if id == offers[1] then
            Skills.next[order] = i % #order + 1
        end
    end
    return offers
end

-- Adds skill `id` through the registry with its row of the table.
function Skills.Add(id, why)
    local row = Skills.Table[id]
    local skills = SkillManager.Instance()
    if not row or not skills then
        Util.LogError("Skills: cannot add skill " .. tostring(id))
        return
    end
    Util.Log("Skills: picked " .. id .. " " .. row[3] .. " (" .. why .. ")")
    skills:AddSkill(row[1], row[2], row[3], row[4], row[5], row[6], row[7])
end

-- Whether the reward codes are answered here (scripts that drive the fight themselves
-- turn it off).
Skills.AutoPick = true

-- The HUD's reward codes: 1 skill drop, 3 answer panel, 7 add a skill, 8 skill offer.
-- Other codes are not rewards; false leaves them to the caller.
function Skills.OnHud(code, skillId)
    if not Skills.AutoPick then
        return false
    end
    if code == 1 then
        local offers = Skills.DropOffers()
        Util.Log("Skills: the skill drop offers " .. table.concat(offers, ", "))
        Skills.Add(Skills.Pick(offers), "skill drop")
    elseif code == 3 then
        -- The answers' rewards: a skill, 15% attack, 20% hit points.
        local skill = Skills.Offers(Skills.AnswerOrder, 1)[1]
        Util.Log("Skills: the answer panel gives skill " .. skill)
        CombatManager.Instance():HandleAnswer(1, 3, skill)
    elseif code == 7 then
        Skills.Add(skillId, "reward")
    elseif code == 8 then
        Skills.Add(skillId, "skill offer")
    else
        return false
    end
    return true
end

return Skills
