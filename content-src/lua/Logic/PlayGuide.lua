-- How a player goes through the game's screens, by the texts they show: the host's
-- automatic player (--autoplay) reads this table and nothing else of the game's words.
-- A word matches any part of a button's text; the buttons' words are their texts in the
-- panels, the skills' words their labels in the skill table.
require "Logic/Skills"

PlayGuide = {
    -- Tapped as soon as one shows, the first of these found first.
    Onward = {"Revive", "Play", "Fight", "Resume", "Restart"},
    -- Never tapped.
    LeaveAlone = {"Settings", "Leaderboard", "Close", "Main menu", "Retry", "Revive", "ON", "OFF"},
    -- The video that revives, and the restart (a new run: the skills are gone).
    Revive = "Revive",
    Restart = "Restart",
    -- The offers by what they do, the preferred first (any case): the skills that strike
    -- and the guards by their labels, the bonuses and the answers' rewards by a word.
    Strikes = {},
    Guards = {},
    Stronger = {"attack", "axe"},
    Sturdier = {"heal", "hp"},
}

-- Which skills of the table strike and which guard, by id.
PlayGuide.StrikingSkills = {7, 8, 12}
PlayGuide.GuardingSkills = {9, 10}

for _, id in ipairs(PlayGuide.StrikingSkills) do
    table.insert(PlayGuide.Strikes, Skills.Table[id].label)
end
for _, id in ipairs(PlayGuide.GuardingSkills) do
    table.insert(PlayGuide.Guards, Skills.Table[id].label)
end

return PlayGuide
