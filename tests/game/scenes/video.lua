-- The rewarded video that revives, one second into its countdown.
Fight({5})
CombatManager.Instance().player.HP = 1
WaitPanel("Settlement", 300)
Hold(ShotFrame - 60)
Tap("Settlement", "Board/ReviveButton")
assert(RewardedVideoMgr.getInstance().isAdPlaying, "the video plays")
Hold(ShotFrame + 1)
