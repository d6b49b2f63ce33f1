#pragma once
// The fight as the Lua game scripts see it: CollisionData, RoleBase, Player,
// CollisionHandle, CombatManager, CombatPanelManager, MonsterManager, SkillManager and
// Skill records. Reflected fields of the components read and write as properties.

#include <lua.hpp>

namespace combat {

void BindCombat(lua_State* L);

}  // namespace combat
