-- Usage: love DIR FRAMES FIGURES PARTS TEXTS HUD_IMAGES HUD_TEXTS TEXT_SIZE HUD_TEXT_SIZE FONT
--             [PANELS [window]]
-- Draws FRAMES frames after a warm-up and prints one line:
--   love-frame {"frames":N,"wall_ms":W,"cpu_ms":C}
-- wall and cpu are per frame; cpu is the whole process (the GL driver's threads too).
-- PANELS full-screen ground images (default 3). Each frame ends with a one-pixel read of
-- the canvas, so the driver has finished drawing it, as our software renderer has when
-- its frame call returns. With "window" the scene is drawn into a 1080 x 1920 window
-- instead and each frame is presented, as a game's window frame is; "love-warm" is
-- printed when the warm-up is over, so a watcher can time the frames from outside.

local W, H = 1080, 1920

local function readFile(path)
    local f = assert(io.open(path, "rb"))
    local data = f:read("*a")
    f:close()
    return love.filesystem.newFileData(data, path:match("[^/]+$"))
end

local function panel(seed)
    local data = love.image.newImageData(W, H)
    data:mapPixel(function(x, y)
        local v = ((x * 7 + y * 3 + seed * 50) % 255) / 255
        return 0.2 + 0.3 * v, 0.3 + 0.2 * (y / H), 0.25, 1
    end)
    return love.graphics.newImage(data)
end

local function part(w, h, seed)
    local data = love.image.newImageData(w, h)
    data:mapPixel(function(x, y)
        local inside = ((x - w / 2) / (w / 2)) ^ 2 + ((y - h / 2) / (h / 2)) ^ 2 <= 1
        return (seed * 40 % 255) / 255, 0.5, 0.8, inside and 1 or 0
    end)
    return love.graphics.newImage(data)
end

function love.run()
    local args = arg or {}
    local n = {}
    for i = 2, 9 do n[#n + 1] = tonumber(args[i]) end
    local frames, figures, parts, texts, hudImages, hudTexts, textSize, hudTextSize =
        n[1] or 300, n[2] or 10, n[3] or 10, n[4] or 10, n[5] or 4, n[6] or 3, n[7] or 60, n[8] or 48
    local fontPath = args[10]
    local panels = tonumber(args[11]) or 3
    local window = args[12] == "window"
    if window then
        love.window.setMode(W, H, {vsync = 0, resizable = false})
    end

    local canvas = not window and love.graphics.newCanvas(W, H)
    local ground = {}
    for i = 1, panels do ground[i] = panel(i) end
    local partImages = {}
    for p = 1, parts do partImages[p] = part(64 + (p * 17) % 96, 64 + (p * 29) % 128, p) end
    local hudImage = part(400, 60, 9)
    local textFont = fontPath and love.graphics.newFont(readFile(fontPath), textSize)
        or love.graphics.newFont(textSize)
    local hudFont = fontPath and love.graphics.newFont(readFile(fontPath), hudTextSize)
        or love.graphics.newFont(hudTextSize)

    local function draw(frame)
        if canvas then love.graphics.setCanvas(canvas) end
        love.graphics.clear(0.08, 0.09, 0.12, 1)
        love.graphics.setColor(1, 1, 1, 1)
        for i = 1, panels do love.graphics.draw(ground[i], 0, 0) end
        for f = 1, figures do
            local fx, fy = 60 + (f - 1) * 100, 1100
            local flip = f % 2 == 0 and -1 or 1
            for p = 1, parts do
                local img = partImages[p]
                local angle = math.sin(frame * 0.05 + p) * 0.4
                love.graphics.setColor(1, 1, 1, f == 1 and 1 or 0.9)
                love.graphics.draw(img, fx + (p % 3) * 30 * flip, fy - p * 25, angle, flip, 1,
                    img:getWidth() / 2, img:getHeight() / 2)
            end
        end
        love.graphics.setFont(textFont)
        for t = 1, texts do
            love.graphics.setColor(1, 0.2, 0.2, 1 - (t % 5) * 0.1)
            love.graphics.printf("-" .. (100 + t * 37), 0, 300 + t * 60, W, "center")
        end
        love.graphics.setColor(1, 1, 1, 1)
        for i = 1, hudImages do love.graphics.draw(hudImage, 40 + (i % 2) * 600, 60 + i * 70) end
        love.graphics.setFont(hudFont)
        for i = 1, hudTexts do
            love.graphics.printf("Level " .. (10 + i) .. " 最高纪录", 0, 40 + i * 60, W, "center")
        end
        if canvas then
            love.graphics.setCanvas()
            canvas:newImageData(1, 1, 0, 0, 1, 1)
        else
            love.graphics.present()
            love.event.pump()
            for _ in love.event.poll() do end
        end
    end

    for f = 1, 20 do draw(f) end
    if window then
        io.write("love-warm\n")
        io.flush()
    end
    local wall0, cpu0 = love.timer.getTime(), os.clock()
    for f = 1, frames do draw(f) end
    local wall, cpu = love.timer.getTime() - wall0, os.clock() - cpu0
    io.write(string.format('love-frame {"frames":%d,"wall_ms":%.4f,"cpu_ms":%.4f}\n', frames,
        wall * 1000 / frames, cpu * 1000 / frames))
    io.flush()
    return function() return 0 end
end
