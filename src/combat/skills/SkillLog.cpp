/*
 * Raises one run counter, picked by the caller through a pointer to member, and logs the text even
 * when the scene has no combat services.
 */
#include "combat/skills/SkillLog.h"

#include <string>

#include "combat/CombatServices.h"
#include "engine/core/Component.h"
#include "engine/log/Log.h"

namespace combat {

void NoteSkillUse(const engine::Component& user, int SkillUses::*counter, std::string_view text) {
    if (CombatServices* services = CombatServices::Find(user.scene())) {
        services->skillUses.*counter += 1;
    }
    std::string line = "Skills: ";
    line += text;
    engine::Log::Info(line);
}

}  // namespace combat
