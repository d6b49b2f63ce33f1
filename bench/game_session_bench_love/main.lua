-- Usage: love DIR (the arguments of ../love_fight_frame)
-- Runs the fight scene of ../love_fight_frame and ends the process once its first frame
-- is drawn and shown in the window, writing "love-first-frame" to stderr at that point.
local dir = (arg and arg[1] or "."):gsub("/+$", "")
dofile(dir .. "/../love_fight_frame/main.lua")

local setCanvas = love.graphics.setCanvas
local target
love.graphics.setCanvas = function(canvas, ...)
    setCanvas(canvas, ...)
    if canvas then
        target = canvas
        return
    end
    -- The scene's first frame is in its canvas: show it, then stop.
    love.graphics.clear(0, 0, 0, 1)
    love.graphics.draw(target, 0, 0, 0, 64 / 1080, 64 / 1920)
    love.graphics.present()
    io.stderr:write("love-first-frame\n")
    io.stderr:flush()
    os.exit(0)
end
