-- The main menu and the two panels it opens: settings (music, sound effects, vibration,
-- stored under the game's keys) and the leaderboard (read from the game service).
require "Logic/Ui"

Menu = {}

-- Stored switches: 1 on, 0 off. Music and effects use the keys the sound manager reads.
Menu.Keys = {
    Music = "LuaGame_BackSound",
    Sound = "LuaGame_SoundEffect",
    Vibration = "LuaGame_Vibrate",
}

function Menu.IsOn(which)
    return Prefs.GetInt(Menu.Keys[which], 1) == 1
end

-- Puts the stored switches into effect: music, keyed effects and vibration.
function Menu.ApplySettings()
    local sound = ManagerRegistry.GetManager("SoundManager")
    SoundManager.IsUseSound = Menu.IsOn("Sound")
    SoundManager.IsUseMusic = Menu.IsOn("Music")
    CombatManager.IsUseVibrate = Menu.IsOn("Vibration")
    sound:PlayBacksound("bgm", sound:CanPlayBackSound())
end

function Menu.Show(onPlay)
    Ui.Open("Menu", function(panel)
        if Menu.skip then
            Ui.Close("Menu")  -- the game went on without the menu
            return
        end
        Menu.panel = panel
        Ui.SetText(panel, "BestTxt", "Your Best:" .. Prefs.GetInt("BsetRecord", 0))
        Ui.OnClick(panel, "PlayButton", function()
            Ui.Close("Menu")
            Menu.panel = nil
            onPlay()
        end)
        Ui.OnClick(panel, "SettingsButton", Menu.ShowSettings, true)
        Ui.OnClick(panel, "RankButton", Menu.ShowRank, true)
    end)
end

local function showSwitch(panel, which)
    local on = Menu.IsOn(which)
    local toggle = "Board/" .. which .. "/Toggle"
    Ui.SetText(panel, toggle .. "/Label", on and "ON" or "OFF")
    Ui.SetPicture(panel, toggle, on and "Texture/ui/button_green" or "Texture/ui/button_grey")
end

function Menu.ShowSettings()
    Ui.Open("Settings", function(panel)
        for which in pairs(Menu.Keys) do
            showSwitch(panel, which)
            Ui.OnClick(panel, "Board/" .. which .. "/Toggle", function()
                Prefs.SetInt(Menu.Keys[which], Menu.IsOn(which) and 0 or 1)
                Menu.ApplySettings()
                showSwitch(panel, which)
                Util.Log("Menu: " .. which .. (Menu.IsOn(which) and " on" or " off"))
            end, true)
        end
        Ui.OnClick(panel, "Board/CloseButton", function()
            Ui.Close("Settings")
        end)
    end)
end

-- The service's reply lists entries with a user, a score and a level; it may come
-- encrypted. Nothing readable (no reply at all, an error page) means no connection.
function Menu.ParseRank(reply)
    if type(reply) ~= "string" or reply == "" then
        return nil
    end
    if not reply:find("{", 1, true) then
        local analytics = MyGameAnalyticsMgr.GetInstance()
        local ok, plain = pcall(analytics.Decrypt, analytics, reply, MyGameAnalyticsMgr.AesKey)
        if not ok then
            return nil
        end
        reply = plain
    end
    local rows = {}
    for entry in reply:gmatch("{[^{}]*}") do
        local uid = entry:match('"uid"%s*:%s*"([^"]*)"') or entry:match('"name"%s*:%s*"([^"]*)"')
        local score = entry:match('"score"%s*:%s*"?(%d+)')
        if uid and score then
            rows[#rows + 1] = {name = uid, score = tonumber(score),
                               level = tonumber(entry:match('"level"%s*:%s*"?(%d+)') or score)}
        end
    end
    if #rows == 0 and not reply:find('"data"', 1, true) then
        return nil
    end
    table.sort(rows, function(a, b) return a.score > b.score end)
    return rows
end

Menu.RankRows = 10

-- Offline, the board still shows the player's own best (stored on the device) and a
-- Retry that asks the service again.
function Menu.ShowRank()
    Ui.Open("Rank", function(panel)
        Ui.OnClick(panel, "Board/CloseButton", function()
            Ui.Close("Rank")
        end)
        Ui.OnClick(panel, "Board/RetryButton", function()
            Menu.LoadRank(panel)
        end, true)
        Menu.LoadRank(panel)
    end)
end

function Menu.LoadRank(panel)
    Ui.SetActive(panel, "Board/RetryButton", false)
    Ui.SetText(panel, "Board/Status", "Loading...")
    for i = 1, Menu.RankRows do
        Ui.SetText(panel, "Board/Row" .. i, "")
    end
    MyGameAnalyticsMgr.GetInstance():GetRank(Menu.RankRows, function(reply)
        if not Ui.IsOpen("Rank") then
            return
        end
        local rows = Menu.ParseRank(reply)
        if not rows then
            Ui.SetText(panel, "Board/Status", "No connection")
            Ui.SetText(panel, "Board/Row2", "Your best: level " .. Prefs.GetInt("BsetRecord", 0))
            Ui.SetText(panel, "Board/Row4", "The leaderboard needs the internet")
            Ui.SetActive(panel, "Board/RetryButton", true)
            Util.Log("Menu: leaderboard: no connection")
            return
        end
        Ui.SetText(panel, "Board/Status", #rows == 0 and "No scores yet" or "Top " .. #rows)
        for i = 1, Menu.RankRows do
            local row = rows[i]
            local name = row and row.name or ""
            if #name > 12 then
                name = name:sub(1, 12) .. "..."
            end
            Ui.SetText(panel, "Board/Row" .. i,
                       row and (i .. ".  " .. name .. "   level " .. row.level) or "")
        end
        Util.Log("Menu: leaderboard: " .. #rows .. " entries")
    end)
end
