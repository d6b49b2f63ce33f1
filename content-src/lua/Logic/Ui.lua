-- Small helpers the game's panels share: opening a panel of the "gameui" bundle with the
-- pop-in effect and its sounds (open, close), finding its parts by path, texts, pictures
-- and buttons with a click sound.
Ui = {}

Ui.Bundle = "gameui"

local function panels()
    return ManagerRegistry.GetManager("PanelManager")
end

local function sound()
    return ManagerRegistry.GetManager("SoundManager")
end

-- Opens panel `name` ("<name>Panel" in the game's bundle) unless it is open already;
-- `onOpen(panel)` runs once it is placed. Panels pop in.
function Ui.Open(name, onOpen)
    if Ui.IsOpen(name) then
        return
    end
    panels():CreatePanel(name, function(panel)
        panels():ShowOpenEffect(panel, 1)
        Ui.PlaySound("open")
        Util.Log("Ui: " .. panel.name .. " open at frame " .. Time.frameCount)
        if onOpen then
            onOpen(panel)
        end
    end, Ui.Bundle)
end

-- Closing a panel that is open plays the close sound; closing one that is not is silent.
function Ui.Close(name)
    if Ui.IsOpen(name) then
        Ui.PlaySound("close")
    end
    panels():ClosePanel(name)
end

function Ui.PlaySound(name)
    sound():PlaySound(name)
end

function Ui.IsOpen(name)
    local root = DefultObjectManager.getInstance().UIRoot
    return root ~= nil and root.transform:Find(name .. "Panel") ~= nil
end

-- The object at `path` under `panel` (a GameObject); an error names what is missing.
function Ui.Find(panel, path)
    local t = panel.transform:Find(path)
    if not t then
        error("Ui: " .. panel.name .. " has no " .. path, 2)
    end
    return t.gameObject
end

function Ui.SetText(panel, path, text)
    Ui.Find(panel, path):GetComponent("Text").text = text
end

function Ui.SetPicture(panel, path, sprite)
    Ui.Find(panel, path):GetComponent("Image").sprite = sprite
end

function Ui.SetActive(panel, path, active)
    Ui.Find(panel, path):SetActive(active)
end

-- Plays the click, then `onClick()`. A button is answered once per panel unless `again`.
function Ui.OnClick(panel, path, onClick, again)
    local button = Ui.Find(panel, path):GetComponent("Button")
    local used = false
    button.onClick:AddListener(function()
        if used and not again then
            return
        end
        used = true
        Ui.PlaySound("click")
        onClick()
    end)
end

-- Decodes the templates of panels `names` (and of parts `parts`) ahead of their first use,
-- so the frame that opens one does not parse its file. Nothing is placed.
function Ui.Preload(names, parts)
    local assets = {}
    for _, name in ipairs(names) do
        assets[#assets + 1] = name .. "Panel"
    end
    for _, part in ipairs(parts or {}) do
        assets[#assets + 1] = part
    end
    local resources = ManagerRegistry.GetManager("ResourceManager")
    resources:LoadPrefab(Ui.Bundle, assets, function() end)
end

-- A template of the game's bundle copied under `parent` (a GameObject); `onReady(copy)`.
function Ui.Attach(templateName, parent, onReady)
    local resources = ManagerRegistry.GetManager("ResourceManager")
    resources:LoadPrefab(Ui.Bundle, templateName, function(assets)
        local template = assets[1]
        if not template or not parent or not parent.activeInHierarchy then
            return
        end
        local copy = GameObject.Instantiate(template, parent)
        copy.name = templateName
        if onReady then
            onReady(copy)
        end
    end)
end
