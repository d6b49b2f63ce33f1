-- The answer panel: a question and four rewards.
Fight({3})
CombatPanelManager.Instance():OpenAnswer()
WaitPanel("Answer")
for i = 1, 4 do
    assert(TextOf("Answer", "Board/Answer" .. i .. "/Label") ~= "")
end
Hold(ShotFrame + 1)
