-- The skill offer of a level divisible by 5.
Fight({8})
CombatPanelManager.Instance():GiveSkill(11)
WaitPanel("SkillOffer")
assert(TextOf("SkillOffer", "Board/Name") == "Monster power")
Hold(ShotFrame + 1)
