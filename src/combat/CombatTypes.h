#pragma once
// Registers the fight's component types with the type registry, so combat scenes and
// templates load from JSON, copy with Instantiate and show their fields to the scripts.
// Registers the engine types they refer to first.

namespace combat {

void RegisterCombatTypes();

}  // namespace combat
