#include "combat/lua/CombatLua.h"

#include <map>
#include <memory>
#include <optional>
#include <string>

#include "combat/CollisionHandle.h"
#include "combat/CombatManager.h"
#include "combat/CombatPanelManager.h"
#include "combat/CombatServices.h"
#include "combat/SkillManager.h"
#include "combat/lua/SkillHandle.h"
#include "combat/monsters/MonsterManager.h"
#include "combat/player/Player.h"
#include "engine/physics/Collider2D.h"
#include "luahost/LuaFunction.h"
#include "luahost/binding/ClassBinder.h"
#include "luahost/binding/Seconds.h"
#include "luahost/engine/ComponentHandles.h"
#include "luahost/engine/EngineHandles.h"

namespace luahost {

template <>
struct HandleTraits<combat::CollisionData> : EngineObjectHandle<combat::CollisionData> {};
template <>
struct HandleTraits<combat::RoleBase> : EngineObjectHandle<combat::RoleBase> {};
template <>
struct HandleTraits<combat::Player> : EngineObjectHandle<combat::Player> {};
template <>
struct HandleTraits<combat::CollisionHandle> : EngineObjectHandle<combat::CollisionHandle> {};
template <>
struct HandleTraits<combat::CombatManager> : EngineObjectHandle<combat::CombatManager> {};
template <>
struct HandleTraits<combat::CombatPanelManager> : EngineObjectHandle<combat::CombatPanelManager> {};
template <>
struct HandleTraits<combat::MonsterManager> : EngineObjectHandle<combat::MonsterManager> {};
template <>
struct HandleTraits<combat::SkillManager> : EngineObjectHandle<combat::SkillManager> {};

}  // namespace luahost

namespace combat {
namespace {

using luahost::ClassBinder;
using luahost::LuaFunction;

// The shared handle releases the script's function when the host drops the callback.
std::shared_ptr<LuaFunction> Keep(LuaFunction f) {
    return std::make_shared<LuaFunction>(std::move(f));
}

// RoleBase ---------------------------------------------------------------------------

void ShowHurtText(RoleBase& role, const std::string& str, std::optional<bool> isPlayer) {
    role.ShowHurtText(str, isPlayer.value_or(false));
}
void ExcTriggerEnter(RoleBase& role, engine::Collider2D* coll, bool isAttackArea) {
    role.ExcTriggerEnter(coll, isAttackArea);
}
void ExcTriggerExit(RoleBase& role, engine::Collider2D* coll, bool isAttackArea) {
    role.ExcTriggerExit(coll, isAttackArea);
}
void ExcTriggerStay(RoleBase& role, engine::Collider2D* coll, bool isAttackArea) {
    role.ExcTriggerStay(coll, isAttackArea);
}
void BeAttackedByRole(RoleBase& role, RoleBase* attacker) {
    role.BeAttackedHandle(attacker);
}
void FindPlayer(RoleBase& role) {
    role.FindPlayer();
}

// Player -----------------------------------------------------------------------------

void BeAttackedByHandle(Player& hero, CollisionHandle* handle) {
    hero.BeAttackedHandle(handle);
}
void OnActionComplete(Player& hero) {
    hero.OnActionComplete(nullptr);
}

// MonsterManager ---------------------------------------------------------------------

void AddLuaMonsterHandle(MonsterManager& manager, LuaFunction handler) {
    auto ref = Keep(std::move(handler));
    manager.AddLuaMonsterHandle([ref](int level) { ref->Call(level); });
}
void CheckGenerateMonsters(MonsterManager& manager, std::optional<bool> isImmed) {
    manager.CheckGenerateMonsters(isImmed.value_or(false));
}
int GetMonsterIndex(MonsterManager& manager, RoleBase& rb) {
    return manager.GetMonsterIndex(rb);
}

// CombatPanelManager -----------------------------------------------------------------

void AddPanelLuaHandle(CombatPanelManager& hud, LuaFunction handler) {
    auto ref = Keep(std::move(handler));
    hud.AddPanelLuaHandle([ref](int code, std::optional<int> skillId) {
        if (skillId) {
            ref->Call(code, *skillId);
        } else {
            ref->Call(code);
        }
    });
}

// The monsters killed in this run of the program, all fights together (the game over
// counts a fight's own from where it began).
int KillCount(const CombatManager& combat) {
    const CombatServices* services = CombatServices::Find(combat.scene());
    return services ? services->kills : 0;
}

// SkillManager -----------------------------------------------------------------------

// Records go to the scripts as live handles on the registry's own records.
std::optional<SkillHandle> HandleOf(SkillManager& skills, int id, const Skill* skill) {
    return skill ? std::optional<SkillHandle>(SkillHandle::Of(skills, id, *skill)) : std::nullopt;
}
std::optional<SkillHandle> GetSkill(SkillManager& skills, int id) {
    return HandleOf(skills, id, skills.GetSkill(id));
}
std::optional<SkillHandle> CheckAttackUseing(SkillManager& skills, int id) {
    return HandleOf(skills, id, skills.CheckAttackUseing(id));
}
std::map<int, SkillHandle> SkillDic(SkillManager& skills) {
    std::map<int, SkillHandle> handles;
    for (const auto& [id, skill] : skills.skillDic) {
        handles.emplace(id, SkillHandle::Of(skills, id, skill));
    }
    return handles;
}
bool SameSkill(const SkillHandle& a, const SkillHandle& b) {
    return a.SameRecord(b);
}
std::string SkillText(const SkillHandle& h) {
    return "Skill " + std::to_string(h.id);
}

// A field of the record behind a handle, read and written in place.
template <auto Member>
auto ReadSkill(SkillHandle& h) {
    return h.Get().*Member;
}
template <auto Member, class V>
void WriteSkill(SkillHandle& h, V value) {
    h.Get().*Member = std::move(value);
}
// Cooldown times are checked as delays are: a NaN would never run out.
template <auto Member>
void WriteSkillSeconds(SkillHandle& h, luahost::Seconds value) {
    h.Get().*Member = value.value;
}

// Time passed on a cooldown: a NaN would leave it running for ever.
void UpdateSkillCDTime(SkillManager& skills, luahost::Seconds dTime) {
    skills.UpdateSkillCDTime(dTime.value);
}

void BindRoles(lua_State* L) {
    // Id is the registry's key, so it stays read-only.
    ClassBinder<SkillHandle>(L, "Skill")
        .Property<&ReadSkill<&Skill::Id>>("Id")
        .Property<&ReadSkill<&Skill::Type>, &WriteSkill<&Skill::Type, int>>("Type")
        .Property<&ReadSkill<&Skill::Name>, &WriteSkill<&Skill::Name, std::string>>("Name")
        .Property<&ReadSkill<&Skill::Overlay>, &WriteSkill<&Skill::Overlay, int>>("Overlay")
        .Property<&ReadSkill<&Skill::Actualeffect>, &WriteSkill<&Skill::Actualeffect, int>>(
            "Actualeffect")
        .Property<&ReadSkill<&Skill::Unit>, &WriteSkill<&Skill::Unit, int>>("Unit")
        .Property<&ReadSkill<&Skill::Tips>, &WriteSkill<&Skill::Tips, std::string>>("Tips")
        .Property<&ReadSkill<&Skill::Count>, &WriteSkill<&Skill::Count, int>>("Count")
        .Property<&ReadSkill<&Skill::CDTime>, &WriteSkillSeconds<&Skill::CDTime>>("CDTime")
        .Property<&ReadSkill<&Skill::CDTimer>, &WriteSkillSeconds<&Skill::CDTimer>>("CDTimer")
        .Method("IsContinueding", [](SkillHandle& h) { return h.Get().IsContinueding(); })
        .Method("GetAttack", [](SkillHandle& h) { return h.Get().GetAttack(); })
        .Method("GetHp", [](SkillHandle& h) { return h.Get().GetHp(); })
        .Method(
            "UpdateCDTime",
            [](SkillHandle& h, luahost::Seconds pastTime) { h.Get().UpdateCDTime(pastTime.value); })
        .Meta<&SameSkill>("__eq")
        .Meta<&SkillText>("__tostring");

    ClassBinder<CollisionData>(L, "CollisionData")
        .Base<engine::Component>()
        .Method<&CollisionData::GetBaseAttackVal>("GetBaseAttackVal")
        .Method<&CollisionData::GetAllAttackVal>("GetAllAttackVal");

    ClassBinder<CollisionHandle>(L, "CollisionHandle").Base<engine::Component>();

    ClassBinder<RoleBase>(L, "RoleBase")
        .Base<CollisionData>()
        .Method<&RoleBase::InitRoleBaseInfo>("InitRoleBaseInfo")
        .Method<&RoleBase::HurtSettlement>("HurtSettlement")
        .Method<&RoleBase::UpdateHp>("UpdateHp")
        .Method<&ShowHurtText>("ShowHurtText")
        .Method<&RoleBase::ShowAddHpText>("ShowAddHpText")
        .Method<&RoleBase::PlayHitAnim>("PlayHitAnim")
        .Method<&RoleBase::SetFlip>("SetFlip")
        .Method<&RoleBase::ShowShadow>("ShowShadow")
        .Method<&RoleBase::AddSkillAddAttack>("AddSkillAddAttack")
        .Method<&ExcTriggerEnter>("ExcTriggerEnter")
        .Method<&ExcTriggerExit>("ExcTriggerExit")
        .Method<&ExcTriggerStay>("ExcTriggerStay")
        .Method<&BeAttackedByRole>("BeAttackedHandle")
        .Method<&FindPlayer>("FindPlayer");

    ClassBinder<Player>(L, "Player")
        .Base<RoleBase>()
        .Method<&Player::Resurrection>("Resurrection")
        .Method<&Player::ReStart>("ReStart")
        .Method<&Player::OnOperation>("OnOperation")
        .Method<&Player::ChangeArms>("ChangeArms")
        .Method<&Player::SetSkinName>("SetSkinName")
        .Method<&OnActionComplete>("OnActionComplete")
        .Method<&ExcTriggerEnter>("ExcTriggerEnter")
        .Method<&ExcTriggerExit>("ExcTriggerExit")
        .Method<&BeAttackedByHandle>("BeAttackedHandle")
        .Method<&Player::AddHp>("AddHp")
        .Method<&Player::AddHpLimit>("AddHpLimit")
        .Method<&Player::AddAttack>("AddAttack")
        .Method<&Player::AddExtraAtt>("AddExtraAtt")
        .Method<&Player::CheckDefenseCountBuff>("CheckDefenseCountBuff")
        .Method<&Player::CheckSkill_Gempower>("CheckSkill_Gempower")
        .Method<&Player::CheckSkill_Telepathy>("CheckSkill_Telepathy")
        .Method<&Player::BackAttack>("BackAttack")
        .Method<&Player::ResetBuff>("ResetBuff")
        .Method<&Player::UpdateSkillUseProgress>("UpdateSkillUseProgress")
        .Method<&Player::AddBuffWoverineSerum>("AddBuffWoverineSerum")
        .Method<&Player::AddBuffCaptainShield>("AddBuffCaptainShield")
        .Method<&Player::AddSkillGempower>("AddSkillGempower")
        .Method<&Player::ReleaseSkillGempower>("ReleaseSkillGempower")
        .Method<&Player::AddSkillTelepathy>("AddSkillTelepathy")
        .Method<&Player::ReleaseSkillTelepathy>("ReleaseSkillTelepathy")
        .Method<&Player::AddSkillPowerofMonster>("AddSkillPowerofMonster")
        .Method<&Player::AddSkillThorsHammer>("AddSkillThorsHammer")
        .Method<&Player::ReleaseSkillThorsHammer>("ReleaseSkillThorsHammer");
}

void BindManagers(lua_State* L) {
    ClassBinder<CombatManager>(L, "CombatManager")
        .Base<engine::Component>()
        .Static<&CombatManager::Instance>("Instance")
        .StaticField(
            "IsGameSuspend", [] { return CombatManager::IsGameSuspend; },
            [](bool v) { CombatManager::IsGameSuspend = v; })
        .StaticField(
            "IsGuideIng", [] { return CombatManager::IsGuideIng; },
            [](bool v) { CombatManager::IsGuideIng = v; })
        .StaticField(
            "IsUseVibrate", [] { return CombatManager::IsUseVibrate; },
            [](bool v) { CombatManager::IsUseVibrate = v; })
        .Property<&KillCount>("killCount")
        .Method<&CombatManager::SetGameSuspend>("SetGameSuspend")
        .Method<&CombatManager::UpdateCurLevel>("UpdateCurLevel")
        .Method<&CombatManager::UpdateMonsterLeft>("UpdateMonsterLeft")
        .Method<&CombatManager::UpdateBsetRecord>("UpdateBsetRecord")
        .Method<&CombatManager::RecordLevel>("RecordLevel")
        .Method<&CombatManager::StorageLevelInfo>("StorageLevelInfo")
        .Method<&CombatManager::StorageSkillsInfo>("StorageSkillsInfo")
        .Method<&CombatManager::ClearStorageSkillsInfo>("ClearStorageSkillsInfo")
        .Method<&CombatManager::GetCurBackLevel>("GetCurBackLevel")
        .Method<&CombatManager::ReStart>("ReStart")
        .Method<&CombatManager::Resurrection>("Resurrection")
        .Method<&CombatManager::HandleAnswer>("HandleAnswer")
        .Method<&CombatManager::SetPlayerHP>("SetPlayerHP")
        .Method<&CombatManager::SetPlayerTotHP>("SetPlayerTotHP")
        .Method<&CombatManager::ShakeCamera>("ShakeCamera")
        .Method<&CombatManager::SetUseVibrate>("SetUseVibrate")
        .Method<&CombatManager::SetUseSound>("SetUseSound")
        .Method<&CombatManager::SetUseMusic>("SetUseMusic")
        .Method<&CombatManager::PlaySound>("PlaySound");

    ClassBinder<CombatPanelManager>(L, "CombatPanelManager")
        .Base<engine::Component>()
        .Static<&CombatPanelManager::Instance>("Instance")
        .Method<&AddPanelLuaHandle>("AddPanelLuaHandle")
        .Method<&CombatPanelManager::OnLuaHandle>("OnLuaHandle")
        .Method<&CombatPanelManager::OnClick>("OnClick")
        .Method<&CombatPanelManager::SetBestTxt>("SetBestTxt")
        .Method<&CombatPanelManager::SetLevelTxt>("SetLevelTxt")
        .Method<&CombatPanelManager::SetMonsterTxt>("SetMonsterTxt")
        .Method<&CombatPanelManager::LevelPrompt>("LevelPrompt")
        .Method<&CombatPanelManager::FlashScreen>("FlashScreen")
        .Method<&CombatPanelManager::OpenSkillDrop>("OpenSkillDrop")
        .Method<&CombatPanelManager::OpenAnswer>("OpenAnswer")
        .Method<&CombatPanelManager::GiftWeapon>("GiftWeapon")
        .Method<&CombatPanelManager::GiveSkill>("GiveSkill")
        .Method<&CombatPanelManager::OnLuaAddSkill>("OnLuaAddSkill")
        .Method<&CombatPanelManager::OpenSettltment>("OpenSettltment")
        .Method<&CombatPanelManager::IsOpenGuidPanele>("IsOpenGuidPanele")
        .Method<&CombatPanelManager::OnReStart>("OnReStart")
        .Method<&CombatPanelManager::OnSuspend>("OnSuspend")
        .Method<&CombatPanelManager::OnTest>("OnTest");

    ClassBinder<MonsterManager>(L, "MonsterManager")
        .Base<engine::Component>()
        .Static<&MonsterManager::Instance>("Instance")
        .StaticField(
            "curMonstersTotNum", [] { return MonsterManager::curMonstersTotNum; },
            [](int v) { MonsterManager::curMonstersTotNum = v; })
        .Method<&AddLuaMonsterHandle>("AddLuaMonsterHandle")
        .Method<&MonsterManager::OnAddMonsterList>("OnAddMonsterList")
        .Method<&CheckGenerateMonsters>("CheckGenerateMonsters")
        .Method<&MonsterManager::ExcGenerateMonsters>("ExcGenerateMonsters")
        .Method<&MonsterManager::AddMonster>("AddMonster")
        .Method<&MonsterManager::ResetData>("ResetData")
        .Method<&MonsterManager::RemoveMonster>("RemoveMonster")
        .Method<&GetMonsterIndex>("GetMonsterIndex")
        .Method<&MonsterManager::GetAttMonsterPosX>("GetAttMonsterPosX")
        .Method<&MonsterManager::GetBackMonster>("GetBackMonster")
        .Method<&MonsterManager::AddMonsterBeAttState>("AddMonsterBeAttState")
        .Method<&MonsterManager::IsMonsterBeAttacking>("IsMonsterBeAttacking")
        .Method<&MonsterManager::ClearMonsterBeAttState>("ClearMonsterBeAttState")
        .Method<&MonsterManager::AddPlayerBeAttState>("AddPlayerBeAttState")
        .Method<&MonsterManager::IsPlayerBeAttacking>("IsPlayerBeAttacking")
        .Method<&MonsterManager::RemovePlayerBeAttState>("RemovePlayerBeAttState");

    ClassBinder<SkillManager>(L, "SkillManager")
        .Base<engine::Component>()
        .Static<&SkillManager::Instance>("Instance")
        .Method<&SkillManager::ResetData>("ResetData")
        .Method<&SkillManager::AddSkill>("AddSkill")
        .Method<&GetSkill>("GetSkill")
        .Method<&CheckAttackUseing>("CheckAttackUseing")
        .Method<&SkillManager::GetSkillActualeffect>("GetSkillActualeffect")
        .Method<&SkillManager::GetSkillCount>("GetSkillCount")
        .Method<&SkillManager::UseOnceSkillActualeffect>("UseOnceSkillActualeffect")
        .Method<&SkillManager::RemoveSkill>("RemoveSkill")
        .Method<&SkillManager::ExcDefenseBuff>("ExcDefenseBuff")
        .Method<&SkillManager::ReleaseSKill>("ReleaseSKill")
        .Method<&SkillManager::GetPlayerHaveSkillIds>("GetPlayerHaveSkillIds")
        .Method<&UpdateSkillCDTime>("UpdateSkillCDTime")
        // A table of handles by id, taken when read: later additions are not in it.
        .Property<&SkillDic>("skillDic");
}

}  // namespace

void BindCombat(lua_State* L) {
    BindRoles(L);
    BindManagers(L);
}

}  // namespace combat
