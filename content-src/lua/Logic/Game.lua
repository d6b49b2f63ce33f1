-- The scripts' side of start-up: the host calls Game.OnInitOK() once everything is
-- loaded. The game opens at the main menu; Play leads through the card choice into the
-- fight, whose HUD codes open the game's panels.
require "Logic/Combat"
require "Logic/Menu"
require "Logic/Panels"

Game = {}

-- Every effect the game plays, loaded from the sound bundle at start.
Game.Sounds = {"1", "2", "3", "4", "click", "open", "close", "reward", "levelup", "death", "revive"}

-- The starting bonus of each drop area of the card choice: a skill id of Skills.Table
-- (attack, or one of the two guards), written over its area with the table's label.
Game.CardBonus = {1, 10, 9}

function Game.OnInitOK()
    local gameManager = ManagerRegistry.GetManager("GameManager")
    gameManager:GetLoading():CloseLoading()
    Util.Log("Game.OnInitOK: the scripts own the flow")
    ManagerRegistry.GetManager("SoundManager"):AsyLoadAudioClip(Game.Sounds, function()
        Util.Log("Game: sounds loaded")
    end)
    Menu.ApplySettings()
    -- A video ready for the first resurrection.
    local ads = RewardedVideoMgr.getInstance()
    if ads then
        ads:RequestRewardedVideo()
    end
    Combat.PanelHandler = Panels.OnHud
    Panels.ShowMenu = function()
        Menu.skip = false
        Menu.Show(Game.ChooseCard)
    end
    Game.WatchKeys()
    Menu.Show(Game.ChooseCard)
end

-- Escape pauses the fight and resumes it again.
function Game.WatchKeys()
    local loop = GameObject.New("GameKeys")
    loop:AddComponent("LuaMonoComponent"):SetLuaCallback(function(step)
        if step ~= "Update" or not Input.GetKeyDown("escape") or not Combat.scene then
            return
        end
        if Ui.IsOpen("Pause") then
            Panels.Resume()
        else
            CombatPanelManager.Instance():OnSuspend()
        end
    end)
end

-- The roles the card strip shows, each with its own picture and name; the strip's cards
-- take them in turn.
Game.Roles = {
    {name = "Brawler", picture = "Texture/roles/brawler"},
    {name = "Archer", picture = "Texture/roles/archer"},
    {name = "Mage", picture = "Texture/roles/mage"},
    {name = "Knight", picture = "Texture/roles/knight"},
    {name = "Ninja", picture = "Texture/roles/ninja"},
}

-- Names and dresses the strip's cards once they are built (the panel builds them over its
-- first frames), then stops looking.
function Game.DressCards(panel)
    local watcher = GameObject.New("CardDresser")
    local dressed = 0
    watcher:AddComponent("LuaMonoComponent"):SetLuaCallback(function(step)
        if step ~= "Update" then
            return
        end
        if not Ui.IsOpen("Cards") then
            GameObject.Destroy(watcher)
            return
        end
        local content = panel.transform:Find("Strip/Content")
        local count = content and content.childCount or 0
        for i = dressed, count - 1 do
            local card = content:GetChild(i)
            local role = Game.Roles[i % #Game.Roles + 1]
            local label = card:Find("Label")
            if label then
                label.gameObject:GetComponent("Text").text = role.name
            end
            local icon = card:Find("Icon")
            if icon then
                icon.gameObject:GetComponent("Image").sprite = role.picture
            end
        end
        dressed = math.max(dressed, count)
    end)
end

-- The role cards before the fight: a card dropped on an area gives that area's bonus.
function Game.ChooseCard()
    local panels = ManagerRegistry.GetManager("PanelManager")
    panels:CreatePanel("Cards", function(panel)
        panels:ShowOpenEffect(panel, 1)
        Ui.PlaySound("open")
        Ui.SetText(panel, "Title", "Drag a card onto a bonus, then fight")
        Ui.SetText(panel, "Banner/Text", "Choose your card")
        Game.DressCards(panel)
        Ui.Attach("CardChoiceExtras", panel, function(extras)
            for i, skill in ipairs(Game.CardBonus) do
                Ui.SetText(extras, "Area" .. i, Skills.Table[skill].label)
            end
            Ui.OnClick(extras, "FightButton", function()
                local bonus
                for i, skill in ipairs(Game.CardBonus) do
                    local picture = Ui.Find(panel, "Areas/" .. i .. "/Target/Picture")
                    if picture:GetComponent("Image").overrideSprite then
                        bonus = skill
                    end
                end
                panels:ClosePanel("Cards")
                Game.StartFight(bonus)
            end)
        end)
    end)
end

-- Straight into the fight, past the menu and the cards (for scripts and tests).
function Game.PlayNow()
    Menu.skip = true
    Ui.Close("Menu")
    Ui.Close("Cards")
    Game.StartFight()
end

function Game.StartFight(bonusSkill)
    Panels.Dot("Play", {best = Prefs.GetInt("BsetRecord", 0), bonus = bonusSkill or 0})
    -- While the fight loads: the panels it may open, read before it needs them.
    Ui.Preload(Panels.Holding, {"PauseButton"})
    Combat.Start(function()
        Panels.FightBegins()
        local hud = Combat.scene.transform:Find("Hud")
        if hud then
            Ui.Attach("PauseButton", hud.gameObject, function(button)
                button:GetComponent("Button").onClick:AddListener(function()
                    CombatPanelManager.Instance():OnSuspend()
                end)
            end)
        end
        if bonusSkill then
            Panels.AddSkill(bonusSkill)
        end
    end)
end
