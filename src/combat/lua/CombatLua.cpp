/*
 * Exposes the fight to Lua scripts: it registers the fighters, the managers of a fight and the
 * skill records as classes with methods, properties and help texts. BindCombat is the way in.
 * Calls from a script go to the C++ objects directly or through small wrappers that fill in
 * omitted arguments, pick an overload or turn a skill record into a handle. Calls the other way
 * use script functions stored in the monster manager and the HUD, which ask for waves and panels.
 */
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

// C++ requires each specialisation to be declared before its first use would instantiate the
// general template, so these stand ahead of the binders. One for a base class does not cover its
// derived classes, so Player needs its own besides RoleBase. Skill has none, being a plain struct
// in SkillManager's map; SkillHandle stands for it.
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
    // A callback that captures the shared pointer can be copied without a second LuaFunction being
    // made.
    return std::make_shared<LuaFunction>(std::move(f));
}

// RoleBase ---------------------------------------------------------------------------

void ShowHurtText(RoleBase& role, const std::string& str, std::optional<bool> isPlayer) {
    // A default argument is not part of a member pointer's type, so binding the method directly
    // would demand the flag from scripts; here it may be left out. It does not alter the colour,
    // which ShowHurtText picks from MonsterType.
    role.ShowHurtText(str, isPlayer.value_or(false));
}
void ExcTriggerEnter(RoleBase& role, engine::Collider2D* coll, bool isAttackArea) {
    // The call is virtual, so it reaches the rules of the role's own controller, while a plain
    // RoleBase does nothing. The same wrapper is bound for RoleBase and for Player.
    role.ExcTriggerEnter(coll, isAttackArea);
}
void ExcTriggerExit(RoleBase& role, engine::Collider2D* coll, bool isAttackArea) {
    role.ExcTriggerExit(coll, isAttackArea);
}
void ExcTriggerStay(RoleBase& role, engine::Collider2D* coll, bool isAttackArea) {
    role.ExcTriggerStay(coll, isAttackArea);
}
void BeAttackedByRole(RoleBase& role, RoleBase* attacker) {
    // Scripts pass no side, which TakeStrike would take as an argument; the side is then read from
    // the monster manager's shared field, so that must be set for the strike beforehand.
    role.BeAttackedHandle(attacker);
}
void FindPlayer(RoleBase& role) {
    role.FindPlayer();
}

// Player -----------------------------------------------------------------------------

void BeAttackedByHandle(Player& hero, CollisionHandle* handle) {
    // The argument's type selects the overload: the hero is given the attacker's collision handle,
    // where the RoleBase binding takes the attacking role.
    hero.BeAttackedHandle(handle);
}
void OnActionComplete(Player& hero) {
    hero.OnActionComplete(nullptr);
}

// MonsterManager ---------------------------------------------------------------------

void AddLuaMonsterHandle(MonsterManager& manager, LuaFunction handler) {
    // The callback outlives this call, so it captures the shared handle by value; a reference to
    // `handler` would dangle. Each call hands the script the level whose wave is wanted.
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
    // The manager sends code 4 during the call below, so the script's function must be ready to
    // run before its own AddPanelLuaHandle call has returned.
    auto ref = Keep(std::move(handler));
    hud.AddPanelLuaHandle([ref](int code, std::optional<int> skillId) {
        // A code without an id is sent as a single argument, so the script sees nil for skillId
        // instead of a number it could take for an id. An offer of skill 7 arrives as f(8, 7), a
        // pause as f(2).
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
    // The count lives in the scene's CombatServices, not in the manager; a scene without them
    // reads as 0.
    const CombatServices* services = CombatServices::Find(combat.scene());
    return services ? services->kills : 0;
}

// SkillManager -----------------------------------------------------------------------

// Records go to the scripts as live handles on the registry's own records.
std::optional<SkillHandle> HandleOf(SkillManager& skills, int id, const Skill* skill) {
    // Null becomes an empty optional, which scripts get as nil. The handle is made from the
    // registry and the id as well as the record, so it can tell by Skill::registration when the id
    // has been registered again.
    return skill ? std::optional<SkillHandle>(SkillHandle::Of(skills, id, *skill)) : std::nullopt;
}
std::optional<SkillHandle> GetSkill(SkillManager& skills, int id) {
    return HandleOf(skills, id, skills.GetSkill(id));
}
std::optional<SkillHandle> CheckAttackUseing(SkillManager& skills, int id) {
    // Differs from GetSkill for a record whose Actualeffect is 0 or less: that one exists but is
    // reported as nil.
    return HandleOf(skills, id, skills.CheckAttackUseing(id));
}
std::map<int, SkillHandle> SkillDic(SkillManager& skills) {
    // The map is a copy, so adding or removing entries in the script's table leaves the registry
    // alone, while writing a field through one of its handles changes the real record.
    std::map<int, SkillHandle> handles;
    for (const auto& [id, skill] : skills.skillDic) {
        handles.emplace(id, SkillHandle::Of(skills, id, skill));
    }
    return handles;
}
bool SameSkill(const SkillHandle& a, const SkillHandle& b) {
    // Each lookup makes a new handle, and Lua compares userdata by identity, so without this two
    // handles on one record would be unequal.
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
// Changes the stored field and nothing else: UpdateSkillInfo does not run, so the hero's stats
// stay as they are. The value still counts later: with Count set to 4, the next stacking pick
// makes it 5 and computes with 5.
template <auto Member, class V>
void WriteSkill(SkillHandle& h, V value) {
    h.Get().*Member = std::move(value);
}
// Cooldown times are checked as delays are: a NaN would never run out.
template <auto Member>
void WriteSkillSeconds(SkillHandle& h, luahost::Seconds value) {
    // If CDTime is lowered to 5 while CDTimer is at 8, the next update wraps the timer to 0; a
    // CDTime of 0 stops it where it is.
    h.Get().*Member = value.value;
}

// Time passed on a cooldown: a NaN would leave it running for ever.
void UpdateSkillCDTime(SkillManager& skills, luahost::Seconds dTime) {
    // Reaches the registered ids 1 to 12, and a record with CDTime 0 does not advance. Time past
    // the end is dropped: with CDTime 30, CDTimer 29.5 and 1 second passed, the timer becomes 0,
    // not 0.5.
    skills.UpdateSkillCDTime(dTime.value);
}

// In these chains a Doc describes the entry just before it, and the first one the class, so an
// entry must be moved together with its Doc. A Property with a single accessor is read-only; those
// with two can be written. The amounts _addAttack and _addHp are reached through GetAttack and
// GetHp, so scripts read but do not set them here. GetHp is the amount stored at the last pick,
// which for PowerofMonster is negative, being the HP paid.
void BindRoles(lua_State* L) {
    // Id is the registry's key, so it stays read-only.
    ClassBinder<SkillHandle>(L, "Skill")
        .Doc(
            "A skill or buff the hero picked up in this fight (a handle to its record in "
            "SkillManager).")
        .Property<&ReadSkill<&Skill::Id>>("Id")
        .Doc(
            "The skill id: 1-6 stat bonuses, 7 Gempower, 8 Telepathy, 9 WoverineSerum, 10 "
            "CaptainShield, 11 PowerofMonster, 12 ThorsHammer.")
        .Property<&ReadSkill<&Skill::Type>, &WriteSkill<&Skill::Type, int>>("Type")
        .Doc("The scripts' skill type (stored only).")
        .Property<&ReadSkill<&Skill::Name>, &WriteSkill<&Skill::Name, std::string>>("Name")
        .Doc("The display name the scripts gave (stored only).")
        .Property<&ReadSkill<&Skill::Overlay>, &WriteSkill<&Skill::Overlay, int>>("Overlay")
        .Doc("1: picking it again stacks (Count + 1); otherwise Count goes back to 1.")
        .Property<&ReadSkill<&Skill::Actualeffect>, &WriteSkill<&Skill::Actualeffect, int>>(
            "Actualeffect")
        .Doc("The levels left of a level-bound skill (Gempower, PowerofMonster).")
        .Property<&ReadSkill<&Skill::Unit>, &WriteSkill<&Skill::Unit, int>>("Unit")
        .Doc("The scripts' unit (stored only).")
        .Property<&ReadSkill<&Skill::Tips>, &WriteSkill<&Skill::Tips, std::string>>("Tips")
        .Doc("The description the scripts gave (stored only).")
        .Property<&ReadSkill<&Skill::Count>, &WriteSkill<&Skill::Count, int>>("Count")
        .Doc("How many times the skill is stacked.")
        .Property<&ReadSkill<&Skill::CDTime>, &WriteSkillSeconds<&Skill::CDTime>>("CDTime")
        .Doc("The cooldown length in seconds, 0 for none.")
        .Property<&ReadSkill<&Skill::CDTimer>, &WriteSkillSeconds<&Skill::CDTimer>>("CDTimer")
        .Doc("The cooldown's progress in seconds.")
        .Method("IsContinueding", [](SkillHandle& h) { return h.Get().IsContinueding(); })
        .Doc("True while levels of the skill are left (Actualeffect above 0).")
        .Method("GetAttack", [](SkillHandle& h) { return h.Get().GetAttack(); })
        .Doc("The attack the skill adds.")
        .Method("GetHp", [](SkillHandle& h) { return h.Get().GetHp(); })
        .Doc("The hit points its periodic effect heals.")
        .Method(
            "UpdateCDTime",
            [](SkillHandle& h, luahost::Seconds pastTime) { h.Get().UpdateCDTime(pastTime.value); })
        .Doc("Advances the cooldown by seconds; it wraps to 0 once CDTime is reached.")
        .Meta<&SameSkill>("__eq")
        .Meta<&SkillText>("__tostring");

    // RoleBase below names this class as its Base, so the two sums belong to the hero and the
    // monsters too. With attackValue 100, a temporary bonus of 20 and an extra attack of 5,
    // GetBaseAttackVal gives 120 and GetAllAttackVal 125.
    ClassBinder<CollisionData>(L, "CollisionData")
        .Doc("Attack values: what a hit deals (the roles' base, or a projectile's own).")
        .Base<engine::Component>()
        .Method<&CollisionData::GetBaseAttackVal>("GetBaseAttackVal")
        .Doc("attackValue, plus the temporary bonus while it is above 0.")
        .Method<&CollisionData::GetAllAttackVal>("GetAllAttackVal")
        .Doc("The base attack plus the extra attack.");

    // Bound without methods of its own so that scripts can hold one and pass it to Player's
    // BeAttackedHandle.
    ClassBinder<CollisionHandle>(L, "CollisionHandle")
        .Doc("Relays a collider's trigger contacts to the role (or skill) it belongs to.")
        .Base<engine::Component>();

    // HP and the other fields are not bound here, so scripts act on them through these methods.
    // HurtSettlement and InitRoleBaseInfo change HP without redrawing: after a hit of 4 on HP 10
    // the number over the head still says 10 until UpdateHp runs. A true from HurtSettlement tells
    // the caller that HP reached 0; it does not set IsDie or play anything. TakeStrike is not
    // offered, so a script's melee hit goes through BeAttackedHandle.
    ClassBinder<RoleBase>(L, "RoleBase")
        .Doc(
            "A fighter on the strip, the hero or a monster: attack values, hit points, HP bar, "
            "skeleton and shadow.")
        .Base<CollisionData>()
        .Method<&RoleBase::InitRoleBaseInfo>("InitRoleBaseInfo")
        .Doc("Sets the stats from MonsterType and the current level, HP full.")
        .Method<&RoleBase::HurtSettlement>("HurtSettlement")
        .Doc("Applies the damage rule to a hit; true when the role died.")
        .Method<&RoleBase::UpdateHp>("UpdateHp")
        .Doc("Refreshes the HP number and bar (hidden at 0 HP).")
        .Method<&ShowHurtText>("ShowHurtText")
        .Doc("Shows a floating text above the role in the template's colour.")
        .Method<&RoleBase::ShowAddHpText>("ShowAddHpText")
        .Doc("Shows a green floating text above the role.")
        .Method<&RoleBase::PlayHitAnim>("PlayHitAnim")
        .Doc("Plays the hit spark on the role.")
        .Method<&RoleBase::SetFlip>("SetFlip")
        .Doc(
            "Turns the body: 1 keeps the art (facing left), below 0 mirrors it, 0 changes nothing.")
        .Method<&RoleBase::ShowShadow>("ShowShadow")
        .Doc("Shows or hides the role's shadow.")
        .Method<&RoleBase::AddSkillAddAttack>("AddSkillAddAttack")
        .Doc("Adds to the temporary attack bonus (never below 0).")
        .Method<&ExcTriggerEnter>("ExcTriggerEnter")
        .Doc(
            "What another collider entering one of the role's colliders means (relayed by "
            "CollisionHandle).")
        .Method<&ExcTriggerExit>("ExcTriggerExit")
        .Doc("What another collider leaving one of the role's colliders means.")
        .Method<&ExcTriggerStay>("ExcTriggerStay")
        .Doc("What another collider staying in one of the role's colliders means.")
        .Method<&BeAttackedByRole>("BeAttackedHandle")
        .Doc("A strike of the hero reaching this monster (its own rules decide if it hurts).")
        .Method<&FindPlayer>("FindPlayer")
        .Doc("Moves the monster one frame towards its place in the line.");

    // A script that grants a skill normally goes through SkillManager.AddSkill: it keeps the
    // record with its count and then calls the AddSkill and AddBuff methods bound here with
    // amounts worked out from the skill table. Calling these directly, the script has to supply
    // the amount itself. BeAttackedHandle is bound again with another argument than in RoleBase,
    // so a script must pass a collision handle for the hero and a role for a monster.
    ClassBinder<Player>(L, "Player")
        .Doc("The hero: hops and strikes on taps, takes hits, carries the skills and buffs.")
        .Base<RoleBase>()
        .Method<&Player::Resurrection>("Resurrection")
        .Doc("Brings the fallen hero back with full HP.")
        .Method<&Player::ReStart>("ReStart")
        .Doc("Resets the hero for a restart from the checkpoint.")
        .Method<&Player::OnOperation>("OnOperation")
        .Doc("One tap or key press: 1 left, 2 right.")
        .Method<&Player::ChangeArms>("ChangeArms")
        .Doc("Takes up (true) or puts away the axe.")
        .Method<&Player::SetSkinName>("SetSkinName")
        .Doc("The hero's skin: 1 \"Green\", anything else the plain one.")
        .Method<&OnActionComplete>("OnActionComplete")
        .Doc("Ends the current action when its animation completes.")
        .Method<&ExcTriggerEnter>("ExcTriggerEnter")
        .Doc("A collider entering one of the hero's colliders (a monster attack).")
        .Method<&ExcTriggerExit>("ExcTriggerExit")
        .Doc("A collider leaving one of the hero's colliders.")
        .Method<&BeAttackedByHandle>("BeAttackedHandle")
        .Doc("A monster's hit, given the monster's attack-area handle.")
        .Method<&Player::AddHp>("AddHp")
        .Doc("Heals by the amount (up to TotHP; negative hurts), shown as a text.")
        .Method<&Player::AddHpLimit>("AddHpLimit")
        .Doc("Raises HP and TotHP by the amount.")
        .Method<&Player::AddAttack>("AddAttack")
        .Doc("Raises attackValue by the amount, shown as a text.")
        .Method<&Player::AddExtraAtt>("AddExtraAtt")
        .Doc("Raises extraAttackVal by the amount.")
        .Method<&Player::CheckDefenseCountBuff>("CheckDefenseCountBuff")
        .Doc("True when the shield cancels this hit (one use spent).")
        .Method<&Player::CheckSkill_Gempower>("CheckSkill_Gempower")
        .Doc("True while the hero has Gempower.")
        .Method<&Player::CheckSkill_Telepathy>("CheckSkill_Telepathy")
        .Doc("True while the hero has Telepathy.")
        .Method<&Player::BackAttack>("BackAttack")
        .Doc("Strikes the nearest monster behind the hero.")
        .Method<&Player::ResetBuff>("ResetBuff")
        .Doc("Ends the serum and the shield and hides the uses counter.")
        .Method<&Player::UpdateSkillUseProgress>("UpdateSkillUseProgress")
        .Doc("Shows a skill's uses left (current of total) on the hero.")
        .Method<&Player::AddBuffWoverineSerum>("AddBuffWoverineSerum")
        .Doc("Shows (true) or hides the serum's aura; its heal comes from SkillManager.")
        .Method<&Player::AddBuffCaptainShield>("AddBuffCaptainShield")
        .Doc("Shows (true) or hides the shield, which cancels hits.")
        .Method<&Player::AddSkillGempower>("AddSkillGempower")
        .Doc("Gives the hero Gempower: a blast in front on each swing, of that attack.")
        .Method<&Player::ReleaseSkillGempower>("ReleaseSkillGempower")
        .Doc("Casts Gempower to the side the hero strikes.")
        .Method<&Player::AddSkillTelepathy>("AddSkillTelepathy")
        .Doc("Gives the hero Telepathy: a one-target strike on each swing, of that attack.")
        .Method<&Player::ReleaseSkillTelepathy>("ReleaseSkillTelepathy")
        .Doc("Casts Telepathy to the side the hero strikes.")
        .Method<&Player::AddSkillPowerofMonster>("AddSkillPowerofMonster")
        .Doc("Gives the hero PowerofMonster (the green skin).")
        .Method<&Player::AddSkillThorsHammer>("AddSkillThorsHammer")
        .Doc("Gives the hero ThorsHammer: hammers fall on both sides every 30 s, of that attack.")
        .Method<&Player::ReleaseSkillThorsHammer>("ReleaseSkillThorsHammer")
        .Doc("Starts the falling hammers.");
}

// The registered strings, odd spellings included, are the names scripts use; renaming one breaks
// those scripts at run time while the C++ still compiles. SkillManager sets its Instance in Awake
// and drops it in OnDestroy, so a script should ask again instead of keeping the result between
// fights.
void BindManagers(lua_State* L) {
    // The three static fields read and write the C++ statics at each access, so they do not belong
    // to one fight's manager. Writing IsGameSuspend sets the bare flag and bypasses SetGameSuspend
    // with its tutorial rule. killCount has a getter alone and cannot be assigned. The level
    // schedule is in LevelRules.h: level 20 opens a skill offer, 16 a skill drop although 4
    // divides it, 8 a question; a stored level of 14 restarts at 0, 17 at 15 and 23 at 18.
    ClassBinder<CombatManager>(L, "CombatManager")
        .Doc(
            "The owner of a fight: level, pause, sound and vibration switches, checkpoint, "
            "restart, revival and answer rewards.")
        .Base<engine::Component>()
        .Static<&CombatManager::Instance>("Instance")
        .Doc("The fight's CombatManager, or nil outside a fight.")
        .StaticField(
            "IsGameSuspend", [] { return CombatManager::IsGameSuspend; },
            [](bool v) { CombatManager::IsGameSuspend = v; })
        .Doc("True while the fight is paused (the monsters freeze).")
        .StaticField(
            "IsGuideIng", [] { return CombatManager::IsGuideIng; },
            [](bool v) { CombatManager::IsGuideIng = v; })
        .Doc("True while a tutorial runs; the fight cannot be resumed then.")
        .StaticField(
            "IsUseVibrate", [] { return CombatManager::IsUseVibrate; },
            [](bool v) { CombatManager::IsUseVibrate = v; })
        .Doc("Vibration on kills and on the hero's fall.")
        .Property<&KillCount>("killCount")
        .Doc("Monsters killed since the program started, all fights together.")
        .Method<&CombatManager::SetGameSuspend>("SetGameSuspend")
        .Doc("Pauses (true) or resumes the fight (stays paused during a tutorial).")
        .Method<&CombatManager::UpdateCurLevel>("UpdateCurLevel")
        .Doc("Announces and records the current level, pauses 3 s, then opens its rewards.")
        .Method<&CombatManager::UpdateMonsterLeft>("UpdateMonsterLeft")
        .Doc("Shows the monsters left in the HUD.")
        .Method<&CombatManager::UpdateBsetRecord>("UpdateBsetRecord")
        .Doc("Raises the best level to that one when higher (stored and shown).")
        .Method<&CombatManager::RecordLevel>("RecordLevel")
        .Doc("Stores the level reached and that a fight is on (preferences).")
        .Method<&CombatManager::StorageLevelInfo>("StorageLevelInfo")
        .Doc("Stores the level and the hero's HP and TotHP (preferences).")
        .Method<&CombatManager::StorageSkillsInfo>("StorageSkillsInfo")
        .Doc("Stores each skill's count as \"Skill1\" to \"Skill12\" (preferences).")
        .Method<&CombatManager::ClearStorageSkillsInfo>("ClearStorageSkillsInfo")
        .Doc("Removes the stored skills.")
        .Method<&CombatManager::GetCurBackLevel>("GetCurBackLevel")
        .Doc("The level a restart resumes from (the checkpoint).")
        .Method<&CombatManager::ReStart>("ReStart")
        .Doc("Restarts the fight from the checkpoint.")
        .Method<&CombatManager::Resurrection>("Resurrection")
        .Doc("Revives the fallen hero.")
        .Method<&CombatManager::HandleAnswer>("HandleAnswer")
        .Doc("Applies an answer's reward (answer id, reward type 1-4, value).")
        .Method<&CombatManager::SetPlayerHP>("SetPlayerHP")
        .Doc("Sets the hero's HP.")
        .Method<&CombatManager::SetPlayerTotHP>("SetPlayerTotHP")
        .Doc("Sets the hero's TotHP.")
        .Method<&CombatManager::ShakeCamera>("ShakeCamera")
        .Doc("Shakes the camera once, towards the hero's side.")
        .Method<&CombatManager::SetUseVibrate>("SetUseVibrate")
        .Doc("Turns vibration on or off.")
        .Method<&CombatManager::SetUseSound>("SetUseSound")
        .Doc("Turns the sound effects on or off.")
        .Method<&CombatManager::SetUseMusic>("SetUseMusic")
        .Doc("Turns the music on or off (starts or stops \"bgm\").")
        .Method<&CombatManager::PlaySound>("PlaySound")
        .Doc("Plays the fight's sound of that number (1 swing, 2 hurt, ...).");

    // The codes in these texts are the contract with the script's function, which has to branch on
    // the same numbers. AddPanelLuaHandle comes first, since the other calls send to the function
    // it stored. OnTest and OpenSkillDrop both send 1, and the function cannot tell them apart.
    // The settlement's code arrives two seconds after the call, so the function must still be
    // usable then.
    ClassBinder<CombatPanelManager>(L, "CombatPanelManager")
        .Doc(
            "The combat HUD: tap areas, level, monsters-left and best texts, banner, flash, and "
            "the codes that ask the scripts for panels.")
        .Base<engine::Component>()
        .Static<&CombatPanelManager::Instance>("Instance")
        .Doc("The fight's HUD, or nil outside a fight.")
        .Method<&AddPanelLuaHandle>("AddPanelLuaHandle")
        .Doc("Stores f(code, skillId?), called with the HUD codes, and sends code 4 at once.")
        .Method<&CombatPanelManager::OnLuaHandle>("OnLuaHandle")
        .Doc("Sends a code to the stored function.")
        .Method<&CombatPanelManager::OnClick>("OnClick")
        .Doc("A tap of the left (1) or right (2) area.")
        .Method<&CombatPanelManager::SetBestTxt>("SetBestTxt")
        .Doc("Stores the best level and shows \"Your Best:\" with it.")
        .Method<&CombatPanelManager::SetLevelTxt>("SetLevelTxt")
        .Doc("Sets the level text.")
        .Method<&CombatPanelManager::SetMonsterTxt>("SetMonsterTxt")
        .Doc("Sets the monsters-left text.")
        .Method<&CombatPanelManager::LevelPrompt>("LevelPrompt")
        .Doc("Slides the level banner in and out.")
        .Method<&CombatPanelManager::FlashScreen>("FlashScreen")
        .Doc("Flashes the screen white.")
        .Method<&CombatPanelManager::OpenSkillDrop>("OpenSkillDrop")
        .Doc("Sends code 1 (the skill drop).")
        .Method<&CombatPanelManager::OpenAnswer>("OpenAnswer")
        .Doc("Sends code 3 (the question).")
        .Method<&CombatPanelManager::GiftWeapon>("GiftWeapon")
        .Doc("Sends code 6 (the weapon gift).")
        .Method<&CombatPanelManager::GiveSkill>("GiveSkill")
        .Doc("Sends code 8 with the skill id (the skill offer).")
        .Method<&CombatPanelManager::OnLuaAddSkill>("OnLuaAddSkill")
        .Doc("Sends code 7 with the skill id (add that skill).")
        .Method<&CombatPanelManager::OpenSettltment>("OpenSettltment")
        .Doc("Sends code 5 (the settlement) two seconds from now, once.")
        .Method<&CombatPanelManager::IsOpenGuidPanele>("IsOpenGuidPanele")
        .Doc("True while the tutorial panel is open.")
        .Method<&CombatPanelManager::OnReStart>("OnReStart")
        .Doc("Hides the restart panel and restarts from the checkpoint.")
        .Method<&CombatPanelManager::OnSuspend>("OnSuspend")
        .Doc("Sends code 2 (the pause).")
        .Method<&CombatPanelManager::OnTest>("OnTest")
        .Doc("Sends code 1 (for tests).");

    // A wave takes a fixed round trip. The script stores its function with AddLuaMonsterHandle;
    // CheckGenerateMonsters, finding the wave empty, raises the level and calls it; the function
    // answers through OnAddMonsterList before it returns; ExcGenerateMonsters then counts down
    // each group's delay. The hit lists limit a strike to one hit per target: a contact is checked
    // against the list, a landed hit is recorded, and the list must be cleared for the next
    // strike, or the same monster would still count as hit.
    ClassBinder<MonsterManager>(L, "MonsterManager")
        .Doc(
            "The monsters of a fight: turns each level's wave into spawns, keeps the lines and hit "
            "lists, advances the level.")
        .Base<engine::Component>()
        .Static<&MonsterManager::Instance>("Instance")
        .Doc("The fight's MonsterManager, or nil outside a fight.")
        .StaticField(
            "curMonstersTotNum", [] { return MonsterManager::curMonstersTotNum; },
            [](int v) { MonsterManager::curMonstersTotNum = v; })
        .Doc("Monsters of the current wave not yet killed (shown on the HUD).")
        .Method<&AddLuaMonsterHandle>("AddLuaMonsterHandle")
        .Doc(
            "Stores f(level), asked for each new level's wave; it must call OnAddMonsterList "
            "before it returns.")
        .Method<&MonsterManager::OnAddMonsterList>("OnAddMonsterList")
        .Doc(
            "Hands over the current level's wave string (\"1|0,6|2.5\"); bad groups are logged and "
            "left out.")
        .Method<&CheckGenerateMonsters>("CheckGenerateMonsters")
        .Doc(
            "With an empty wave, advances the level and asks for the next one; true spawns the "
            "first group at once.")
        .Method<&MonsterManager::ExcGenerateMonsters>("ExcGenerateMonsters")
        .Doc("One spawn check: runs the next group's delay down, spawns it when used up.")
        .Method<&MonsterManager::AddMonster>("AddMonster")
        .Doc("Spawns the group of a template (1-15) on the left (true) or right side.")
        .Method<&MonsterManager::ResetData>("ResetData")
        .Doc("Removes every monster and the wave (a restart).")
        .Method<&MonsterManager::RemoveMonster>("RemoveMonster")
        .Doc("Takes a dying monster out of its line and counts it killed.")
        .Method<&GetMonsterIndex>("GetMonsterIndex")
        .Doc("The monster's place in its side's line, 1 at the front.")
        .Method<&MonsterManager::GetAttMonsterPosX>("GetAttMonsterPosX")
        .Doc("Where the hero strikes to on that side (the nearest monster), 0 when it is empty.")
        .Method<&MonsterManager::GetBackMonster>("GetBackMonster")
        .Doc("The nearest monster behind the hero's strike, or nil.")
        .Method<&MonsterManager::AddMonsterBeAttState>("AddMonsterBeAttState")
        .Doc("Records that the current strike hit this monster (plays the hit sound).")
        .Method<&MonsterManager::IsMonsterBeAttacking>("IsMonsterBeAttacking")
        .Doc("True when the current strike already hit this monster.")
        .Method<&MonsterManager::ClearMonsterBeAttState>("ClearMonsterBeAttState")
        .Doc("Forgets the monsters the strike hit (a new strike).")
        .Method<&MonsterManager::AddPlayerBeAttState>("AddPlayerBeAttState")
        .Doc("Records that this monster's attack hit the hero.")
        .Method<&MonsterManager::IsPlayerBeAttacking>("IsPlayerBeAttacking")
        .Doc("True when this monster's current attack already hit the hero.")
        .Method<&MonsterManager::RemovePlayerBeAttState>("RemovePlayerBeAttState")
        .Doc("Lets this monster's next attack hit the hero again.");

    // Lookups go through wrappers that return handles, because RemoveSkill,
    // UseOnceSkillActualeffect and ResetData can erase a record while a script still holds it.
    // Erasing touches the registry alone: the hero keeps added attack and HP, and a shown aura or
    // shield is not switched off by it. ReleaseSKill does nothing for ids other than 9, and
    // nothing for the serum when it is not registered.
    ClassBinder<SkillManager>(L, "SkillManager")
        .Doc("The skills and buffs the hero picked up in this fight, by id.")
        .Base<engine::Component>()
        .Static<&SkillManager::Instance>("Instance")
        .Doc("The fight's SkillManager, or nil outside a fight.")
        .Method<&SkillManager::ResetData>("ResetData")
        .Doc("Empties the registry (what the skills did to the hero stays).")
        .Method<&SkillManager::AddSkill>("AddSkill")
        .Doc(
            "Registers or stacks a skill (id, type, name, overlay, levels, unit, tips) and applies "
            "its effect.")
        .Method<&GetSkill>("GetSkill")
        .Doc("The record of that id, or nil.")
        .Method<&CheckAttackUseing>("CheckAttackUseing")
        .Doc("The record while levels of it are left, else nil.")
        .Method<&SkillManager::GetSkillActualeffect>("GetSkillActualeffect")
        .Doc("The levels left of the skill, 0 when it is not registered.")
        .Method<&SkillManager::GetSkillCount>("GetSkillCount")
        .Doc("How often the skill is stacked, 0 when it is not registered.")
        .Method<&SkillManager::UseOnceSkillActualeffect>("UseOnceSkillActualeffect")
        .Doc("Spends one level of the skill; it goes when none is left.")
        .Method<&SkillManager::RemoveSkill>("RemoveSkill")
        .Doc("Removes the skill.")
        .Method<&SkillManager::ExcDefenseBuff>("ExcDefenseBuff")
        .Doc("True when the shield (id 10) is registered.")
        .Method<&SkillManager::ReleaseSKill>("ReleaseSKill")
        .Doc("Runs a skill's periodic effect (the serum's heal, id 9).")
        .Method<&SkillManager::GetPlayerHaveSkillIds>("GetPlayerHaveSkillIds")
        .Doc("The registered ids in order, each followed by \",\" (\"7,10,\").")
        .Method<&UpdateSkillCDTime>("UpdateSkillCDTime")
        .Doc("Advances the skills' cooldowns by seconds.")
        // A table of handles by id, taken when read: later additions are not in it.
        .Property<&SkillDic>("skillDic")
        .Doc("The records by skill id.");
}

}  // namespace

void BindCombat(lua_State* L) {
    // Roles and the skill handle come first, as the managers' methods take and return them.
    BindRoles(L);
    BindManagers(L);
}

}  // namespace combat
