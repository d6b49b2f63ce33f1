-- The scripts' side of start-up: the host calls Game.OnInitOK() once everything is loaded.
Game = {}

local function log(text)
    if Util and Util.Log then
        Util.Log(text)
    else
        print(text)
    end
end

function Game.OnInitOK()
    log("Game.OnInitOK: the scripts own the flow")
    if GameManager and GameManager.GetLoading then
        local loading = GameManager.GetLoading()
        if loading then
            loading:CloseLoading()
        end
    end
end
