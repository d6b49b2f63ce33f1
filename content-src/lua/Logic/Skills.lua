-- The demo's skills and buffs, and the rewards of the fight without panels. The host's
-- skill registry knows what each id does; this table gives the rest, its numbers
-- included, for the registry and for the game's panels alike. Without the game's panels (Combat.PanelHandler unset)
-- every reward code is answered here at once.
Skills = {}

-- Rows: id, type, name, overlay, actualeffect, unit, tips (what the registry is given),
-- for the panels a short `label` and `text` that fit on a card, and the numbers of what
-- the skill does, which the host's skill registry reads from this table when the fight
-- is set up: `attack` (per cent of the base attack for 1 to 3 and 12, of the attack for
-- 7, 8 and 11), `hp` (per cent of the base HP, added to the limit), `heal` (per cent of
-- the HP limit), `chance` (per cent), `cost` (per cent of the HP limit), `cooldown`
-- (seconds: between two volleys for 12, from one burst of heals to the next for 9),
-- `heals` (heals in a burst, 9), `hits` (hits cancelled, 10). In the texts, {name} stands for the row's number `name` and {levels} for its
-- actualeffect (filled in below), so a number is changed in one place.
-- Types: 1 stat bonus, 2 active skill, 3 buff. Units: 0 none, 1 percent, 2 levels.
-- overlay 1: a new pick stacks; other values restart the count at 1.
-- actualeffect: levels a level-bound skill lasts (Gempower, PowerofMonster), else 0.
Skills.Table = {
    [1] = {1, 1, "Sharp Claws", 1, 0, 1, "Attack +{attack}% of the base attack, more with each pick",
            label = "Attack +{attack}%", text = "Adds {attack}% of the base attack", attack = 10},
    [2] = {2, 1, "Berserk", 1, 0, 1, "Attack +{attack}% of the base attack, more with each pick",
            label = "Attack +{attack}%", text = "Adds {attack}% of the base attack", attack = 30},
    [3] = {3, 1, "Keen Edge", 1, 0, 1, "Extra attack of {attack}% of the base attack",
            label = "Extra attack", text = "{attack}% more on every hit", attack = 8},
    [4] = {4, 1, "Tough Hide", 1, 0, 1, "Hit-point limit +{hp}% of the base",
            label = "HP +{hp}%", text = "Max HP +{hp}% of the base", hp = 15},
    [5] = {5, 1, "Giant Heart", 1, 0, 1, "Hit-point limit +{hp}% of the base",
            label = "HP +{hp}%", text = "Max HP +{hp}% of the base", hp = 30},
    [6] = {6, 1, "Lucky Potion", 0, 0, 1, "A {chance}% chance to heal {heal}% of the hit points",
            label = "Lucky heal", text = "{chance}% chance to heal {heal}% HP", chance = 15, heal = 10},
    [7] = {7, 2, "Gempower", 0, 3, 2, "Every swing sets off a gem blast, for {levels} levels",
            label = "Gempower", text = "A gem blast at every swing, {levels} levels", attack = 50},
    [8] = {8, 2, "Telepathy", 0, 0, 0, "Every swing sends a strike at the first monster",
            label = "Telepathy", text = "Every swing strikes from afar", attack = 100},
    [9] = {9, 3, "WoverineSerum", 1, 0, 1, "{heals} heals of {heal}% every {cooldown} seconds",
            label = "Serum", text = "Heals in bursts", heal = 5, heals = 5, cooldown = 30},
    [10] = {10, 3, "CaptainShield", 0, 0, 0, "The next {hits} hits do no harm",
             label = "Shield", text = "Cancels {hits} hits", hits = 3},
    [11] = {11, 2, "PowerofMonster", 0, 2, 2,
             "Attack +{attack}% for {levels} levels, at the price of {cost}% of the hit points",
             label = "Monster power", text = "+{attack}% attack for {levels} levels, costs {cost}% HP",
             attack = 30, cost = 15},
    [12] = {12, 2, "Thor's hammer", 0, 0, 0, "Every {cooldown} seconds hammers fall on both sides",
             label = "Thor's hammer", text = "Hammers fall from the sky", attack = 100, cooldown = 30},
}

-- `text` with each {name} replaced by the row's number `name` ({levels}: its actualeffect).
function Skills.Format(row, text)
    return (string.gsub(text, "{(%a+)}", function(name)
        local value = row[name]
        if name == "levels" then
            value = row[5]
        end
        if type(value) ~= "number" then
            error("Skills: skill " .. tostring(row[1]) .. " has no number '" .. name .. "' for its text")
        end
        return string.format("%g", value)
    end))
end

for _, row in pairs(Skills.Table) do
    row[7] = Skills.Format(row, row[7])
    row.label = Skills.Format(row, row.label)
    row.text = Skills.Format(row, row.text)
end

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
