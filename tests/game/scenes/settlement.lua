-- The settlement after the hero's death (one hit point left, so the first blow fells him).
Fight({5})
CombatManager.Instance().player.HP = 1
WaitPanel("Settlement", 300)
Hold(ShotFrame + 1)
