-- The card choice: the strip of role cards, each its own, and the three bonus areas.
WaitPanel("Menu")
Tap("Menu", "PlayButton")
WaitPanel("Cards")
WaitFor("the fight button", function()
    return PanelOf("Cards").transform:Find("CardChoiceExtras")
end)
Hold(ShotFrame + 1)
