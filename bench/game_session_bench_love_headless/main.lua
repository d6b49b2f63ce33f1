-- Usage: love DIR FRAMES
-- Runs LÖVE's own loop headless and quits after FRAMES updates, printing
-- "love-headless FRAMES" as it goes.
local frames = tonumber(arg and arg[2]) or 600
local done = 0

function love.update(dt)
    done = done + 1
    if done >= frames then
        print("love-headless " .. done)
        love.event.quit(0)
    end
end
