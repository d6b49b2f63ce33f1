-- The weapon gift: the axe.
Fight({6})
CombatPanelManager.Instance():GiftWeapon()
WaitPanel("GiftWeapon")
Hold(ShotFrame + 1)
