-- The same window and modules as the fight scene it runs (../love_fight_frame).
local dir = (arg and arg[1] or "."):gsub("/+$", "")
dofile(dir .. "/../love_fight_frame/conf.lua")
