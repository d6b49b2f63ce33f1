-- The main menu as it first shows.
WaitPanel("Menu")
assert(TextOf("Menu", "BestTxt") == "Your Best:0")
Hold(ShotFrame + 1)
