#pragma once
// A script's hold on one record of the skill registry. It keeps the registry, the id and
// which registration of that id the record is, so reads and writes go to the registry's
// own record, and a record removed since (even if the id was registered again) is a
// clear Lua error instead of a stale copy.

#include <cstdint>

#include "combat/Skill.h"
#include "combat/SkillManager.h"
#include "engine/core/Ref.h"

namespace combat {

struct SkillHandle {
    engine::Ref<SkillManager> registry;
    int id = 0;
    uint64_t registration = 0;

    // The handle of the record the registry holds now under `skillId`.
    static SkillHandle Of(SkillManager& skills, int skillId, const Skill& record);
    // The record itself; throws luahost::ScriptError when it is gone.
    Skill& Get() const;
    bool SameRecord(const SkillHandle& other) const {
        return registry.Id() == other.registry.Id() && id == other.id &&
               registration == other.registration;
    }
};

}  // namespace combat
