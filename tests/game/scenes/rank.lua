-- The leaderboard without a connection: the player's own best and a Retry.
WaitPanel("Menu")
Prefs.SetInt("BsetRecord", 7)
MyGameAnalyticsMgr.GetInstance().getRankUrl = "http://127.0.0.1:1/gr?q="
Tap("Menu", "RankButton")
WaitPanel("Rank")
WaitFor("its answer", function() return TextOf("Rank", "Board/Status") ~= "Loading..." end)
Hold(ShotFrame + 1)
