/*
 * Connects the fight to the application's engine, preferences, tweens, random source and sound.
 * The constructor registers the combat types, builds the services from the lent parts, then gives
 * the animation system a skeleton source. That source calls back into the host, which opens the
 * skeleton bundle on first need and keeps it open. Summaries are read from the services at the
 * time of the call.
 */
#include "combat/CombatHost.h"

#include <cstdio>

#include "audio/SoundManager.h"
#include "combat/CombatTypes.h"
#include "combat/RoleBase.h"
#include "combat/lua/CombatLua.h"
#include "luahost/registry/ManagerRegistry.h"
#include "util/Util.h"

namespace combat {

CombatHost::CombatHost(Parts host) : parts_(host) {
    RegisterCombatTypes();
    CombatServices::Parts parts;
    parts.prefs = host.prefs;
    parts.tweens = host.tweens;
    parts.random = host.random;
    parts.input = &host.engine->input();
    // The sound manager is one of the registry's managers, made during start-up.
    engine::Scene* scene = &host.engine->scene();
    // Looked up on each call, because the registry or its sound manager may not exist yet when the
    // host is constructed; until then sounds are dropped.
    auto soundManager = [scene]() -> luagame::SoundManager* {
        luahost::ManagerRegistry* registry = luahost::ManagerRegistry::Find(*scene);
        return registry ? registry->GetManager<luagame::SoundManager>("SoundManager") : nullptr;
    };
    parts.playSound = [soundManager](const std::string& name) {
        if (luagame::SoundManager* sound = soundManager()) {
            sound->PlaySound(name);
        }
    };
    parts.setUseSound = [](bool isUse) { luagame::SoundManager::IsUseSound = isUse; };
    // The static flag is set even without a sound manager, so the choice is kept either way.
    parts.setUseMusic = [soundManager](bool isUse) {
        luagame::SoundManager::IsUseMusic = isUse;
        if (luagame::SoundManager* sound = soundManager()) {
            sound->PlayBacksound("bgm", isUse);
        }
    };
    services_ = std::make_unique<CombatServices>(host.engine->scene(), std::move(parts));
    host.animation->SetSource([this](const std::string& name) { return SkeletonJson(name); });
}

CombatHost::~CombatHost() = default;

void CombatHost::BindLua(lua_State* L) {
    BindCombat(L);
}

engine::Outcome<std::string> CombatHost::SkeletonJson(const std::string& name) {
    // A failed open leaves skeletons_ empty, so the next request tries again; after a success the
    // same archive serves later reads.
    if (!skeletons_) {
        const std::string path = luagame::Util::DataPath(*parts_.folders) + kSkeletonBundle;
        auto opened = engine::AssetBundleArchive::OpenFile(path);
        if (!opened) {
            return engine::Outcome<std::string>::Fail(opened.error());
        }
        skeletons_.emplace(std::move(opened.value()));
    }
    auto bytes = skeletons_->Read(name + ".json");
    if (!bytes) {
        return engine::Outcome<std::string>::Fail(bytes.error());
    }
    return engine::Outcome<std::string>::Ok(
        std::string(bytes.value().begin(), bytes.value().end()));
}

FightSummary CombatHost::Summary() const {
    FightSummary summary;
    FillSummary(summary);
    return summary;
}

void CombatHost::FillSummary(FightSummary& summary) const {
    summary.kills = services_->kills;
    summary.died = services_->deaths > 0;
    services_->skillUses.FillEntries(summary.skillUses);
    summary.skills.clear();
    if (const SkillRecords* skills = services_->skills()) {
        // As GetPlayerHaveSkillIds() writes them, into the kept string.
        for (int id = 1; id <= 12; ++id) {
            if (skills->HasSkill(id)) {
                // An id and its comma take at most three characters ("12,"), so eight bytes also
                // hold the terminator.
                char text[8];
                const int n = std::snprintf(text, sizeof text, "%d,", id);
                summary.skills.append(text, static_cast<size_t>(n));
            }
        }
    }
    // Zeroed first, because a reused summary would otherwise keep an earlier level and hit points
    // when no fight or hero is present.
    summary.level = 0;
    summary.heroHP = 0;
    if (const FightLevel* fight = services_->fight()) {
        summary.level = fight->CurrentLevel();
        if (const RoleBase* hero = fight->Hero()) {
            summary.heroHP = hero->HP;
        }
    }
}

}  // namespace combat
