-- LÖVE 11 with nothing to draw or play: the reference for a headless run of ours.
function love.conf(t)
    t.identity = "luagame-session-bench"
    t.window = false
    t.modules.window = false
    t.modules.graphics = false
    t.modules.audio = false
    t.modules.sound = false
    t.modules.joystick = false
    t.modules.physics = false
end
