/*
 * Makes handles from registry records and looks the record up again on every Get, so no Skill
 * pointer is kept between calls.
 */
#include "combat/lua/SkillHandle.h"

#include <string>

#include "luahost/binding/Errors.h"

namespace combat {

SkillHandle SkillHandle::Of(SkillManager& skills, int skillId, const Skill& record) {
    // The registration comes from the record passed in, unchecked, so that record must be the one
    // held under skillId.
    return SkillHandle{engine::Ref<SkillManager>(skills), skillId, record.registration};
}

Skill& SkillHandle::Get() const {
    SkillManager* skills = registry.Get();
    if (!skills) {
        throw luahost::ScriptError("Attempt to use Skill " + std::to_string(id) +
                                   " of a destroyed SkillManager");
    }
    auto it = skills->skillDic.find(id);
    if (it == skills->skillDic.end() || it->second.registration != registration) {
        throw luahost::ScriptError("Attempt to use removed Skill " + std::to_string(id) +
                                   ": it is no longer in the skill registry");
    }
    return it->second;
}

}  // namespace combat
