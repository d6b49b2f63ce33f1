#pragma once
// One use of a skill, buff or special attack: counted for the run's summary and told in
// the log ("Skills: ...").

#include <string_view>

#include "combat/SkillUses.h"

namespace engine {
class Component;
}

namespace combat {

// Adds one to `counter` of the run (when the scene has combat services) and logs `text`.
void NoteSkillUse(const engine::Component& user, int SkillUses::*counter, std::string_view text);

}  // namespace combat
