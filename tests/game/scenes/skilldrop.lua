-- The skill drop of level 1: three skills to choose from.
Fight({1})
WaitPanel("SkillDrop")
for i = 1, 3 do
    assert(TextOf("SkillDrop", "Choice" .. i .. "/Label") ~= "")
end
Hold(ShotFrame + 1)
