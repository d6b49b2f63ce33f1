-- The reference scene for the desktop frame benchmark: LÖVE 11 drawing the same counts
-- of full-screen images, textured parts and texts into a 1080 x 1920 canvas.
function love.conf(t)
    t.identity = "luagame-frame-bench"
    t.window.title = "frame bench"
    t.window.width = 64
    t.window.height = 64
    t.window.vsync = 0
    t.modules.audio = false
    t.modules.sound = false
    t.modules.joystick = false
    t.modules.physics = false
end
