-- The scripts' side of start-up: the host calls Game.OnInitOK() once everything is
-- loaded. The game opens at the main menu; Play leads through the card choice into the
-- fight, whose HUD codes open the game's panels.
require "Logic/Combat"
require "Logic/Menu"
require "Logic/Panels"

Game = {}

-- Every effect the game plays, loaded from the sound bundle at start.
Game.Sounds = {"1", "2", "3", "4", "click", "reward", "levelup", "death", "revive"}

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

-- The role cards before the fight: a card dropped on an area gives that area's bonus.
function Game.ChooseCard()
    local panels = ManagerRegistry.GetManager("PanelManager")
    panels:CreatePanel("Cards", function(panel)
        panels:ShowOpenEffect(panel, 1)
        Ui.SetText(panel, "Title", "Drag a card onto a bonus, then fight")
        Ui.SetText(panel, "Banner/Text", "Choose your card")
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
    Combat.Start(function()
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
