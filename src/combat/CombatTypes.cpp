/*
 * Describes the fight's components to the engine's type registry, field by field, each field with
 * a line of documentation. RegisterCombatTypes is the entry point: it registers the engine's own
 * types, then the state enums, then the components. Types that share a base go through templates
 * that build on each other: AttackFields feeds Role, and Role feeds Monster and Hero, while
 * SkillComponent serves the three skills. These templates list inherited members again on the
 * derived type's own entry, through Inherited. Order matters, because a type that others refer to
 * is registered before them.
 */
#include "combat/CombatTypes.h"

#include "combat/CollisionHandle.h"
#include "combat/CombatClick.h"
#include "combat/CombatManager.h"
#include "combat/CombatPanelManager.h"
#include "combat/EdgeMarkers.h"
#include "combat/EffectManager.h"
#include "combat/FightHint.h"
#include "combat/HpBarLayout.h"
#include "combat/SkillManager.h"
#include "combat/monsters/MonsterManager.h"
#include "combat/monsters/Monsters.h"
#include "combat/monsters/MonstersLegacy.h"
#include "combat/player/Player.h"
#include "combat/player/PlayerBuffs.h"
#include "combat/player/PlayerSkills.h"
#include "combat/player/Player_.h"
#include "combat/scenery/FollowTarget.h"
#include "combat/scenery/MapController.h"
#include "combat/scenery/SceneryMotion.h"
#include "combat/scenery/ShakeCamera.h"
#include "combat/skills/SkillTypes.h"
#include "engine/anim/SkeletonAnimation.h"
#include "engine/physics/Collider2D.h"
#include "engine/reflect/TypeRegistry.h"
#include "engine/render/DrawList.h"
#include "engine/render/SpriteRenderer.h"
#include "engine/render/TextMesh.h"

namespace combat {
namespace {

using engine::Reflect;
using engine::TypeBuilder;

// A field declared on a base class, on the derived type's entry.
template <class T, class M, class B>
void Inherited(TypeBuilder<T>& b, const char* name, M B::*member, const char* doc) {
    // &RoleBase::speed is a pointer to a member of RoleBase, whatever T is. The cast turns it into
    // a pointer to a member of T, so the field lands on T's entry: with T = Monster1, B is
    // RoleBase and the entry is Monster1's. It compiles only if the two classes are related, so a
    // wrong base shows up at build time. The keyword `template` is needed because the type of b
    // depends on T.
    b.template Field<M>(name, static_cast<M T::*>(member)).Doc(doc);
}

// Adds the five CollisionData attack fields to T's entry. It runs for CollisionData itself and,
// through Role, for RoleBase, six monster classes and two hero classes, so a field added here
// appears on ten entries. The builder comes in by non-const reference, which cannot bind to a
// temporary, so the caller has to hold it in a variable.
template <class T>
void AttackFields(TypeBuilder<T>& b) {
    Inherited(b, "baseAttValue", &CollisionData::baseAttValue,
              "The role's base attack (the hero's is 100).");
    Inherited(b, "extraAttackVal", &CollisionData::extraAttackVal,
              "The additive attack bonus from skills.");
    Inherited(b, "attackValue", &CollisionData::attackValue,
              "The attack value a hit deals before bonuses.");
    Inherited(b, "skillAddAttackVal", &CollisionData::skillAddAttackVal,
              "The temporary attack bonus of PowerofMonster (never below 0).");
    Inherited(b, "IsAttackOneTarget", &CollisionData::IsAttackOneTarget,
              "On a skill projectile: it is destroyed after its first hit.");
}

// Opens the entry of a role and fills in what the hero and the monsters share: the five attack
// fields, then twenty from RoleBase, 25 in all. T is RoleBase or a class derived from it. The
// builder is returned so that Monster and Hero can add their own fields to the same entry.
template <class T>
TypeBuilder<T> Role(const char* name, const char* about) {
    TypeBuilder<T> b = Reflect<T>(name).About(about);
    AttackFields(b);
    Inherited(b, "IsUseArms", &RoleBase::IsUseArms,
              "True while the role holds the axe (only the hero has one).");
    Inherited(b, "speed", &RoleBase::speed, "Walking speed in units a second.");
    Inherited(b, "monsterManager", &RoleBase::monsterManager, "The fight's MonsterManager.");
    Inherited(b, "baseHP", &RoleBase::baseHP, "Hit points before the level scaling.");
    Inherited(b, "HP", &RoleBase::HP, "Hit points now.");
    Inherited(b, "TotHP", &RoleBase::TotHP, "Hit points when full.");
    Inherited(b, "defenseValue", &RoleBase::defenseValue,
              "Kept for the scripts (hits do not read it).");
    Inherited(b, "curActionState", &RoleBase::curActionState, "Kept for the scripts (\"idle\").");
    Inherited(b, "IsAttacking", &RoleBase::IsAttacking,
              "True inside an attack animation; only then do its contacts hurt.");
    Inherited(b, "ActionContinueTimer", &RoleBase::ActionContinueTimer, "Kept for the scripts.");
    Inherited(b, "skeletonAnimation", &RoleBase::skeletonAnimation, "The skeleton that shows it.");
    Inherited(b, "RoleRoot", &RoleBase::RoleRoot, "The node that holds the body.");
    Inherited(b, "hitAnimation", &RoleBase::hitAnimation, "The hit spark shown over the role.");
    Inherited(b, "monsterTargetX", &RoleBase::monsterTargetX,
              "A monster's walking target (local x).");
    Inherited(b, "autoAttInterval", &RoleBase::autoAttInterval,
              "Seconds a monster waits between attacks.");
    Inherited(b, "MonsterType", &RoleBase::MonsterType,
              "The stats row: -1 hero, 1 fox, 2 monkey, 3 bird.");
    Inherited(b, "hpTxt", &RoleBase::hpTxt, "The HP number over the head.");
    Inherited(b, "hpSpr", &RoleBase::hpSpr, "The HP bar's fill.");
    Inherited(b, "hpSprBG", &RoleBase::hpSprBG, "The HP bar's background.");
    Inherited(b, "shadow", &RoleBase::shadow, "The ground shadow.");
    return b;
}

// Registers one monster class: the 25 fields of Role plus three from MonsterController, 28 in all,
// or 29 where monsterKill exists. Nothing is returned, because no caller adds further fields. The
// older controllers use the same template, so a field added here appears on all six monster
// entries.
template <class T>
void Monster(const char* name, const char* about) {
    TypeBuilder<T> b = Role<T>(name, about);
    Inherited(b, "autoAttTimer", &MonsterController::autoAttTimer,
              "Seconds since the monster last stopped attacking.");
    Inherited(b, "previousState", &MonsterController::previousState,
              "The state before the current one.");
    Inherited(b, "currentState", &MonsterController::currentState,
              "The state now (Idle, Attack, Walk, ...).");
    // Decided at compile time for each T: the requires expression asks whether T has a member
    // named monsterKill. For a class without one the branch is discarded, so the cast inside
    // Inherited is not instantiated for it. The pointer is taken from Monster2, so a class with a
    // monsterKill of its own must still be related to Monster2, or the registration will not
    // compile.
    if constexpr (requires(T & t) { t.monsterKill; }) {
        Inherited(b, "monsterKill", &Monster2::monsterKill,
                  "The template of the monkey's falling attack.");
    }
}

// Registers one hero class: the 25 fields of Role plus 23 taken from Player, 48 in all. T is
// Player or a class derived from it. The state fields appear here and again in Monster instead of
// once in Role, because the hero and the monsters use different CharacterState enums.
template <class T>
void Hero(const char* name, const char* about) {
    TypeBuilder<T> b = Role<T>(name, about);
    Inherited(b, "IsMoveing", &Player::IsMoveing, "Declared, not used.");
    Inherited(b, "operCDTimer", &Player::operCDTimer,
              "Seconds since the last hop (a hop waits 0.5 s).");
    Inherited(b, "previousState", &Player::previousState, "The state before the current one.");
    Inherited(b, "currentState", &Player::currentState, "The state now (Idle, Attack, Walk, ...).");
    Inherited(b, "mapController", &Player::mapController, "The scrolling map the hero moves over.");
    Inherited(b, "input", &Player::input,
              "The \"Horizontal\" and \"Vertical\" input axes of this frame.");
    Inherited(b, "velocity", &Player::velocity, "Declared, not used.");
    Inherited(b, "XAxis", &Player::XAxis,
              "The name of the horizontal input axis (\"Horizontal\").");
    Inherited(b, "YAxis", &Player::YAxis, "The name of the vertical input axis (\"Vertical\").");
    Inherited(b, "previousDirection", &Player::previousDirection,
              "The direction of the last operation: 1 left, 2 right.");
    Inherited(b, "curDirection", &Player::curDirection,
              "The direction of the current operation: 1 left, 2 right.");
    Inherited(b, "curAttackIdx", &Player::curAttackIdx, "The next combo step, 1 to 4.");
    Inherited(b, "goSkillCount", &Player::goSkillCount, "The uses counter over the hero's head.");
    Inherited(b, "buff_WoverineSerum", &Player::buff_WoverineSerum, "The serum buff's object.");
    Inherited(b, "buff_CaptainShield", &Player::buff_CaptainShield, "The shield buff's object.");
    Inherited(b, "skill_Gempower_Anim", &Player::skill_Gempower_Anim,
              "The effect template of Gempower.");
    Inherited(b, "skill_Telepathy_Anim", &Player::skill_Telepathy_Anim,
              "The effect template of Telepathy.");
    Inherited(b, "skill_PowerofMonster_Anim", &Player::skill_PowerofMonster_Anim,
              "The aura of PowerofMonster.");
    Inherited(b, "skill_ThorsHammer_Anim", &Player::skill_ThorsHammer_Anim,
              "The effect template of ThorsHammer.");
    Inherited(b, "skill_Gempower", &Player::skill_Gempower, "The Gempower skill component.");
    Inherited(b, "skill_Telepathy", &Player::skill_Telepathy, "The Telepathy skill component.");
    Inherited(b, "skill_ThorsHammer", &Player::skill_ThorsHammer,
              "The ThorsHammer skill component.");
    Inherited(b, "operationList", &Player::operationList, "The queued combo step (at most one).");
}

// Opens the entry of a hero skill with three PlayerSkill fields and hands the builder back, so
// that the caller can chain the fields particular to that skill. Skill_Telepathy ends up with four
// fields, Skill_Gempower with five and Skill_ThorsHammer with eight. The returned builder is a
// temporary that lasts until the end of the statement, so each chain has to stay a single
// expression.
template <class T>
TypeBuilder<T> SkillComponent(const char* name, const char* about) {
    TypeBuilder<T> b = Reflect<T>(name).About(about);
    Inherited(b, "skeletonAnimation", &PlayerSkill::skeletonAnimation,
              "The skeleton that shows it.");
    Inherited(b, "AttVal", &PlayerSkill::AttVal, "The attack value of each blast or strike.");
    Inherited(b, "cdTimer", &PlayerSkill::cdTimer,
              "-1 when ready, else seconds since the last cast.");
    return b;
}

}  // namespace

// Fills the registry in order of dependency: engine types, enums, the types others refer to, the
// roles and monsters, the skills and buffs, the heroes, then the managers and scenery.
// MonsterManager, CombatPanelManager and MapController are opened early and get their full field
// lists later. When adding a component, put it after the types its fields refer to, or open the
// referenced name early in the same way.
void RegisterCombatTypes() {
    engine::RegisterAnimationTypes();
    engine::RegisterPhysicsTypes();
    engine::RegisterRenderTypes();

    using PlayerState = Player::CharacterState;
    // The hero and the monsters both call their enum CharacterState, so the registered names carry
    // a prefix, "Player." here and "Monster." below, to keep them apart. The text in each pair
    // repeats the enumerator's spelling, InJured included. The list is written by hand: a new
    // state has no registered name until it is added here.
    engine::ReflectEnum<PlayerState>("Player.CharacterState", {{"None", PlayerState::None},
                                                               {"Idle", PlayerState::Idle},
                                                               {"Attack1", PlayerState::Attack1},
                                                               {"Attack2", PlayerState::Attack2},
                                                               {"Attack3", PlayerState::Attack3},
                                                               {"Attack4", PlayerState::Attack4},
                                                               {"Death", PlayerState::Death},
                                                               {"Dodge", PlayerState::Dodge},
                                                               {"InJured", PlayerState::InJured}});
    using MonsterState = MonsterController::CharacterState;
    // The monsters' seven states form a separate enum: one Attack where the hero has Attack1 to
    // Attack4, Run and Walk in addition, and no Dodge. A name found in both lists, such as Idle,
    // need not have the same number in both.
    engine::ReflectEnum<MonsterState>("Monster.CharacterState", {{"None", MonsterState::None},
                                                                 {"Idle", MonsterState::Idle},
                                                                 {"Attack", MonsterState::Attack},
                                                                 {"Death", MonsterState::Death},
                                                                 {"InJured", MonsterState::InJured},
                                                                 {"Run", MonsterState::Run},
                                                                 {"Walk", MonsterState::Walk}});

    // Referenced types first, so references name them.
    Reflect<MonsterManager>("MonsterManager");
    Reflect<CombatPanelManager>("CombatPanelManager");
    Reflect<MapController>("MapController")
        .About("Scrolls the three map panels under the hero.")
        .Field("mapWidth", &MapController::mapWidth)
        .Doc("The width of one map panel (19.63).");
    Reflect<MonsterKillBase>("MonsterKillBase")
        .About("The base of the monsters' special attacks.")
        .Field("IsAttacking", &MonsterKillBase::IsAttacking)
        .Doc("True once the attack started falling.");

    // Held in a variable instead of being chained, because AttackFields binds to the builder by
    // reference. CollisionData has an entry of its own, apart from the roles, since a projectile's
    // collider refers to attack values through BeCollisionData.
    TypeBuilder<CollisionData> data = Reflect<CollisionData>("CollisionData");
    AttackFields(data);
    // RoleBase gets its own entry from the same template. With T = RoleBase the casts of RoleBase
    // members change nothing, and only those from CollisionData convert. The returned builder is
    // dropped, as there is nothing to add.
    Role<RoleBase>("RoleBase", "The shared part of the hero and the monsters.");
    Monster<Monster1>("Monster1", "The fox: walks up and strikes at close range.");
    Monster<Monster2>("Monster2", "The monkey: walks up, strikes, and drops a falling attack.");
    Monster<Monster3>("Monster3", "The bird: comes up to its place and strikes.");
    // The older controllers get entries under their own names, so the registry tells Monster1__
    // from Monster1. Whether monsterKill is listed for Monster2__ is settled by the requires test
    // in Monster, not here.
    Monster<Monster1__>(
        "Monster1__",
        "The older fox controller (attacks on its timer wherever it stands), kept for templates.");
    Monster<Monster2__>("Monster2__", "The older monkey controller, kept for templates.");
    Monster<Monster3__>("Monster3__", "The older bird controller, kept for templates.");

    // The chain adds to the entry that SkillComponent opened. Each Doc belongs to the Field just
    // before it, so the two must stay together when fields are moved.
    SkillComponent<Skill_Gempower>(
        "Skill_Gempower",
        "The Gempower skill: a blast in front of the hero on each swing, for a number of levels.")
        .Field("skillId", &Skill_Gempower::skillId)
        .Doc("The skill id (7 Gempower, 8 Telepathy, 12 ThorsHammer).")
        .Field("LevelCount", &Skill_Gempower::LevelCount)
        .Doc("The levels left; casting stops at 0.");
    // The only one of the three skills registered without LevelCount. The skillId doc is written
    // out on each skill, so a change to its text has to be made three times.
    SkillComponent<Skill_Telepathy>(
        "Skill_Telepathy", "The Telepathy skill: a one-target strike at the hero on each swing.")
        .Field("skillId", &Skill_Telepathy::skillId)
        .Doc("The skill id (7 Gempower, 8 Telepathy, 12 ThorsHammer).");
    SkillComponent<Skill_ThorsHammer>(
        "Skill_ThorsHammer",
        "The ThorsHammer skill: every 30 s three waves of hammers fall on both sides.")
        .Field("skillId", &Skill_ThorsHammer::skillId)
        .Doc("The skill id (7 Gempower, 8 Telepathy, 12 ThorsHammer).")
        .Field("LevelCount", &Skill_ThorsHammer::LevelCount)
        .Doc("The levels left; casting stops at 0.")
        .Field("playerX", &Skill_ThorsHammer::playerX)
        .Doc("The hero's x taken for the current volley (0: none).")
        .Field("cdSingleTimer", &Skill_ThorsHammer::cdSingleTimer)
        .Doc("Seconds since the last wave of hammers.")
        .Field("releaseSingIdx", &Skill_ThorsHammer::releaseSingIdx)
        .Doc("The next wave, 1 to 3 (above 3: no volley running).");
    // The two buffs start from Reflect and not from SkillComponent, so they get no AttVal or
    // cdTimer and list their own timers and skeletonAnimation.
    Reflect<Buff_CaptainShield>("Buff_CaptainShield")
        .About("The shield buff: cancels a number of hits.")
        .Field("skeletonAnimation", &Buff_CaptainShield::skeletonAnimation)
        .Doc("The shield's skeleton.")
        .Field("skillId", &Buff_CaptainShield::skillId)
        .Doc("The skill id (10).")
        .Field("TotCount", &Buff_CaptainShield::TotCount)
        .Doc("Hits it cancels per pick: the skill table's hits.")
        .Field("CurCount", &Buff_CaptainShield::CurCount)
        .Doc("Hits it still cancels.")
        .Field("timer", &Buff_CaptainShield::timer)
        .Doc("Seconds since it was last activated.");
    Reflect<Buff_WoverineSerum>("Buff_WoverineSerum")
        .About("The serum buff: heals in bursts.")
        .Field("skillId", &Buff_WoverineSerum::skillId)
        .Doc("The skill id (9).")
        .Field("CDReleaseTimer", &Buff_WoverineSerum::CDReleaseTimer)
        .Doc("Seconds since the last heal of a burst.")
        .Field("CDTimer", &Buff_WoverineSerum::CDTimer)
        .Doc("Seconds in the current phase.")
        .Field("CDTimeInterval", &Buff_WoverineSerum::CDTimeInterval)
        .Doc("The skill table's cooldown while waiting for the next burst, 5 during one.")
        .Field("skeletonAnimation", &Buff_WoverineSerum::skeletonAnimation)
        .Doc("The serum's aura.")
        .Field("buffCount", &Buff_WoverineSerum::buffCount)
        .Doc("Heals given in the current burst.");

    // Comes after MapController, the skills and the buffs, which the hero's fields refer to, and
    // before the managers, which refer to the hero. Player_ goes through the same template and
    // gets the same 48 fields, so operCDTimer is listed for it too, although its description says
    // it has no hop cooldown.
    Hero<Player>("Player", "The hero.");
    Hero<Player_>("Player_", "The older hero controller (no hop cooldown), kept for templates.");

    Reflect<CollisionHandle>("CollisionHandle")
        .Field("beCollObject", &CollisionHandle::beCollObject)
        .Doc("The role that owns this collider.")
        .Field("BeCollisionData", &CollisionHandle::BeCollisionData)
        .Doc("On a skill projectile's collider: its attack values.")
        .Field("beMonsterSkillObj", &CollisionHandle::beMonsterSkillObj)
        .Doc("On the collider of the monkey's falling attack: that attack.")
        .Field("IsAttackArea", &CollisionHandle::IsAttackArea)
        .Doc("True for an attack area (a reach or a projectile), false for a body.");

    // Completes the entry opened by name alone near the top. The references run both ways: each
    // role has a monsterManager field, while this type refers to the hero and the monster
    // templates. Neither could come first in full, so the name is registered before the roles and
    // the fields after them.
    Reflect<MonsterManager>("MonsterManager")
        .Field("MonsterListTemplates", &MonsterManager::MonsterListTemplates)
        .Doc("The 15 wave group templates (\"1,1\" ...).")
        .Field("player", &MonsterManager::player)
        .Doc("The hero.")
        .Field("monster1", &MonsterManager::monster1)
        .Doc("The fox template copied for spawns.")
        .Field("monster2", &MonsterManager::monster2)
        .Doc("The monkey template copied for spawns.")
        .Field("monster3", &MonsterManager::monster3)
        .Doc("The bird template copied for spawns.")
        .Field("MonsterList", &MonsterManager::MonsterList)
        .Doc("The living monsters.")
        .Field("MonsterBeAttackList", &MonsterManager::MonsterBeAttackList)
        .Doc("The monsters the current strike already hit.")
        .Field("MonsterBeSkillAttackList", &MonsterManager::MonsterBeSkillAttackList)
        .Doc("Kept for the scripts (never filled).")
        .Field("PlayerBeAttackList", &MonsterManager::PlayerBeAttackList)
        .Doc("The monsters whose current attack already hit the hero.")
        .Field("PlayerAttackDirection", &MonsterManager::PlayerAttackDirection)
        .Doc("The side of the hero's current strike: 1 left, 2 right.")
        .Field("IsBeginLevel", &MonsterManager::IsBeginLevel)
        .Doc("A flag for the scripts (not read by the host).")
        .Field("checkGenerateMonstersInterval", &MonsterManager::checkGenerateMonstersInterval)
        .Doc("Seconds between spawn checks (0.1), taken off a group's delay each check.")
        .Field("checkTimer", &MonsterManager::checkTimer)
        .Doc("Seconds to the next spawn check.");

    Reflect<ShakeCamera>("ShakeCamera")
        .About("Shakes the camera once when enabled.")
        .Field("IsLeft", &ShakeCamera::IsLeft)
        .Doc("Mirrors the shake (the hero's last strike went left).")
        .Field("shakeIdx", &ShakeCamera::shakeIdx)
        .Doc("The step of the running shake (3 ends it).");
    Reflect<EffectManager>("EffectManager")
        .About("Makes the floating texts of the fight.")
        .Field("FloatTxt", &EffectManager::FloatTxt)
        .Doc("The template of one floating text.")
        .Field("KillSpark", &EffectManager::KillSpark)
        .Doc("One spark of the burst a kill makes (a sprite).");
    // The ids 7 to 12 in these docs are plain text, not read from the fields, and most of them are
    // repeated in the docs of the skills and buffs above. If an id changes, both places need
    // editing.
    Reflect<SkillManager>("SkillManager")
        .Field("Skill_Id_Gempower", &SkillManager::Skill_Id_Gempower)
        .Doc("The id of Gempower (7).")
        .Field("Skill_Id_Telepathy", &SkillManager::Skill_Id_Telepathy)
        .Doc("The id of Telepathy (8).")
        .Field("Skill_Id_WoverineSerum", &SkillManager::Skill_Id_WoverineSerum)
        .Doc("The id of WoverineSerum (9).")
        .Field("Skill_Id_CaptainShield", &SkillManager::Skill_Id_CaptainShield)
        .Doc("The id of CaptainShield (10).")
        .Field("Skill_Id_PowerofMonster", &SkillManager::Skill_Id_PowerofMonster)
        .Doc("The id of PowerofMonster (11).")
        .Field("Skill_Id_ThorsHammer", &SkillManager::Skill_Id_ThorsHammer)
        .Doc("The id of ThorsHammer (12).")
        .Field("player", &SkillManager::player)
        .Doc("The hero.")
        .Field("timer", &SkillManager::timer)
        .Doc("Seconds since the last periodic skill effect.");
    Reflect<CombatManager>("CombatManager")
        .Field("effectManager", &CombatManager::effectManager)
        .Doc("The fight's floating texts.")
        .Field("player", &CombatManager::player)
        .Doc("The hero.")
        .Field("shakeCamera", &CombatManager::shakeCamera)
        .Doc("The camera shake.")
        .Field("curLevel", &CombatManager::curLevel)
        .Doc("The current level.")
        .Field("monsterLeft", &CombatManager::monsterLeft)
        .Doc("Kept for the scripts (not used by the fight).")
        .Field("bestLevel", &CombatManager::bestLevel)
        .Doc("The best level reached.");
    // Completes the entry opened near the top, now that the hero its player field refers to is
    // registered. luaHandle is left out: it is a std::function that arrives at run time through
    // AddPanelLuaHandle, not a value set on the object. The child named in the doc of
    // transLevelPrompt is a real requirement, since ShowLevelBanner looks it up by the exact name
    // "Text" and writes no level without it.
    Reflect<CombatPanelManager>("CombatPanelManager")
        .Field("RestartPanel", &CombatPanelManager::RestartPanel)
        .Doc("The restart panel.")
        .Field("transLevelPrompt", &CombatPanelManager::transLevelPrompt)
        .Doc("The level banner (with a child \"Text\").")
        .Field("imgFlashScreen", &CombatPanelManager::imgFlashScreen)
        .Doc("The full-screen flash image.")
        .Field("bestTxt", &CombatPanelManager::bestTxt)
        .Doc("The best-level text.")
        .Field("levelTxt", &CombatPanelManager::levelTxt)
        .Doc("The level text.")
        .Field("monsterTxt", &CombatPanelManager::monsterTxt)
        .Doc("The monsters-left text.")
        .Field("player", &CombatPanelManager::player)
        .Doc("The hero the taps go to.")
        .Field("IsInit", &CombatPanelManager::IsInit)
        .Doc("Declared, not used.");
    // CombatPanelManager::OnClick hands its number on unchanged to the hero's OnOperation, so 1
    // and 2 must keep the same meaning along the whole path.
    Reflect<CombatClick>("CombatClick")
        .About("A tap area of the combat HUD.")
        .Field("combatManager", &CombatClick::combatManager)
        .Doc("The HUD the tap goes to.")
        .Field("direction", &CombatClick::direction)
        .Doc("The area: 1 left, 2 right.");
    // The entry was opened earlier because the hero's mapController field refers to it;
    // previousMapIdx is added only here. mapWidth has the same doc in both places, so a change to
    // one belongs in the other too.
    Reflect<MapController>("MapController")
        .Field("mapWidth", &MapController::mapWidth)
        .Doc("The width of one map panel (19.63).")
        .Field("previousMapIdx", &MapController::previousMapIdx)
        .Doc("The panel the hero stood on at the last update.");
    Reflect<SubMove>("SubMove")
        .About("Bobs its object up and down.")
        .Field("son", &SubMove::son)
        .Doc("The object moved.")
        .Field("moveToUP", &SubMove::moveToUP)
        .Doc("True while it moves up.")
        .Field("speed", &SubMove::speed)
        .Doc("Vertical speed in units a second.");
    Reflect<Wait>("Wait")
        .About("Turns its object about z, a little each frame.")
        .Field("UpdateAngle", &Wait::UpdateAngle)
        .Doc("Degrees turned per frame.")
        .Field("NowAngle", &Wait::NowAngle)
        .Doc("The angle now, in degrees.");
    Reflect<FollowTarget>("FollowTarget")
        .About("Follows a target smoothly (the camera rig follows the hero).")
        .Field("target", &FollowTarget::target)
        .Doc("What it follows.")
        .Field("smoothTime", &FollowTarget::smoothTime)
        .Doc("About how many seconds it takes to catch up.");
    // This type and EdgeMarkers both have a monsterManager field, and the MonsterManager entry is
    // complete by this point.
    Reflect<HpBarLayout>("HpBarLayout")
        .About("Keeps the monsters' HP bars apart when they bunch up.")
        .Field("monsterManager", &HpBarLayout::monsterManager)
        .Doc("Whose monsters' bars are laid out.")
        .Field("gap", &HpBarLayout::gap)
        .Doc("World units left between two bars.");
    Reflect<EdgeMarkers>("EdgeMarkers")
        .About("Markers at the screen's edges counting the monsters out of view on each side.")
        .Field("camera", &EdgeMarkers::camera)
        .Doc("The fight's world camera.")
        .Field("monsterManager", &EdgeMarkers::monsterManager)
        .Doc("Whose monsters are counted.")
        .Field("leftMarker", &EdgeMarkers::leftMarker)
        .Doc("Shown while monsters are off the left edge.")
        .Field("rightMarker", &EdgeMarkers::rightMarker)
        .Doc("Shown while monsters are off the right edge.")
        .Field("leftCount", &EdgeMarkers::leftCount)
        .Doc("The number on the left marker.")
        .Field("rightCount", &EdgeMarkers::rightCount)
        .Doc("The number on the right marker.");
    Reflect<FightHint>("FightHint")
        .About("The first fight's hint to tap left or right, until the strikes have hit twice.")
        .Field("hint", &FightHint::hint)
        .Doc("The hint's object.")
        .Field("hitsToLearn", &FightHint::hitsToLearn)
        .Doc("Strikes that must land before it goes for good (2).");
    // Runs last, when all the entries above exist, so the types it registers may refer to any of
    // them.
    RegisterSkillTypes();
}

}  // namespace combat
