-- The scripts' side of start-up: the host calls Game.OnInitOK() once everything is loaded.
require "Logic/Combat"

Game = {}

function Game.OnInitOK()
    local gameManager = ManagerRegistry.GetManager("GameManager")
    gameManager:GetLoading():CloseLoading()
    Util.Log("Game.OnInitOK: the scripts own the flow")
    Combat.Start()
end
