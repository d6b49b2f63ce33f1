-- The pause panel over the fight: resume, settings, restart and the way to the main menu.
Fight({2})
Wait(1)
CombatPanelManager.Instance():OnSuspend()
WaitPanel("Pause")
Hold(ShotFrame + 1)
