#pragma once
// Registers the types of skill effects and special attacks with the type registry: the
// warning display, the monsters' special attacks and the projectiles' self-removal.

namespace combat {

// After the combat types that they refer to (the fight's registration calls it).
void RegisterSkillTypes();

}  // namespace combat
