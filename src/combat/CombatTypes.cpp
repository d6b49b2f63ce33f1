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
void Inherited(TypeBuilder<T>& b, const char* name, M B::*member) {
    b.template Field<M>(name, static_cast<M T::*>(member));
}

template <class T>
void AttackFields(TypeBuilder<T>& b) {
    Inherited(b, "baseAttValue", &CollisionData::baseAttValue);
    Inherited(b, "extraAttackVal", &CollisionData::extraAttackVal);
    Inherited(b, "attackValue", &CollisionData::attackValue);
    Inherited(b, "skillAddAttackVal", &CollisionData::skillAddAttackVal);
    Inherited(b, "IsAttackOneTarget", &CollisionData::IsAttackOneTarget);
}

template <class T>
TypeBuilder<T> Role(const char* name) {
    TypeBuilder<T> b = Reflect<T>(name);
    AttackFields(b);
    Inherited(b, "IsUseArms", &RoleBase::IsUseArms);
    Inherited(b, "speed", &RoleBase::speed);
    Inherited(b, "monsterManager", &RoleBase::monsterManager);
    Inherited(b, "baseHP", &RoleBase::baseHP);
    Inherited(b, "HP", &RoleBase::HP);
    Inherited(b, "TotHP", &RoleBase::TotHP);
    Inherited(b, "defenseValue", &RoleBase::defenseValue);
    Inherited(b, "curActionState", &RoleBase::curActionState);
    Inherited(b, "IsAttacking", &RoleBase::IsAttacking);
    Inherited(b, "ActionContinueTimer", &RoleBase::ActionContinueTimer);
    Inherited(b, "skeletonAnimation", &RoleBase::skeletonAnimation);
    Inherited(b, "RoleRoot", &RoleBase::RoleRoot);
    Inherited(b, "hitAnimation", &RoleBase::hitAnimation);
    Inherited(b, "monsterTargetX", &RoleBase::monsterTargetX);
    Inherited(b, "autoAttInterval", &RoleBase::autoAttInterval);
    Inherited(b, "MonsterType", &RoleBase::MonsterType);
    Inherited(b, "hpTxt", &RoleBase::hpTxt);
    Inherited(b, "hpSpr", &RoleBase::hpSpr);
    Inherited(b, "hpSprBG", &RoleBase::hpSprBG);
    Inherited(b, "shadow", &RoleBase::shadow);
    return b;
}

template <class T>
void Monster(const char* name) {
    TypeBuilder<T> b = Role<T>(name);
    Inherited(b, "autoAttTimer", &MonsterController::autoAttTimer);
    Inherited(b, "previousState", &MonsterController::previousState);
    Inherited(b, "currentState", &MonsterController::currentState);
    if constexpr (requires(T & t) { t.monsterKill; }) {
        Inherited(b, "monsterKill", &Monster2::monsterKill);
    }
}

template <class T>
void Hero(const char* name) {
    TypeBuilder<T> b = Role<T>(name);
    Inherited(b, "IsMoveing", &Player::IsMoveing);
    Inherited(b, "operCDTimer", &Player::operCDTimer);
    Inherited(b, "previousState", &Player::previousState);
    Inherited(b, "currentState", &Player::currentState);
    Inherited(b, "mapController", &Player::mapController);
    Inherited(b, "input", &Player::input);
    Inherited(b, "velocity", &Player::velocity);
    Inherited(b, "XAxis", &Player::XAxis);
    Inherited(b, "YAxis", &Player::YAxis);
    Inherited(b, "previousDirection", &Player::previousDirection);
    Inherited(b, "curDirection", &Player::curDirection);
    Inherited(b, "curAttackIdx", &Player::curAttackIdx);
    Inherited(b, "goSkillCount", &Player::goSkillCount);
    Inherited(b, "buff_WoverineSerum", &Player::buff_WoverineSerum);
    Inherited(b, "buff_CaptainShield", &Player::buff_CaptainShield);
    Inherited(b, "skill_Gempower_Anim", &Player::skill_Gempower_Anim);
    Inherited(b, "skill_Telepathy_Anim", &Player::skill_Telepathy_Anim);
    Inherited(b, "skill_PowerofMonster_Anim", &Player::skill_PowerofMonster_Anim);
    Inherited(b, "skill_ThorsHammer_Anim", &Player::skill_ThorsHammer_Anim);
    Inherited(b, "skill_Gempower", &Player::skill_Gempower);
    Inherited(b, "skill_Telepathy", &Player::skill_Telepathy);
    Inherited(b, "skill_ThorsHammer", &Player::skill_ThorsHammer);
    Inherited(b, "operationList", &Player::operationList);
}

template <class T>
TypeBuilder<T> SkillComponent(const char* name) {
    TypeBuilder<T> b = Reflect<T>(name);
    Inherited(b, "skeletonAnimation", &PlayerSkill::skeletonAnimation);
    Inherited(b, "AttVal", &PlayerSkill::AttVal);
    Inherited(b, "cdTimer", &PlayerSkill::cdTimer);
    return b;
}

}  // namespace

void RegisterCombatTypes() {
    engine::RegisterAnimationTypes();
    engine::RegisterPhysicsTypes();
    engine::RegisterRenderTypes();

    using PlayerState = Player::CharacterState;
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
    Reflect<MapController>("MapController").Field("mapWidth", &MapController::mapWidth);
    Reflect<MonsterKillBase>("MonsterKillBase").Field("IsAttacking", &MonsterKillBase::IsAttacking);

    TypeBuilder<CollisionData> data = Reflect<CollisionData>("CollisionData");
    AttackFields(data);
    Role<RoleBase>("RoleBase");
    Monster<Monster1>("Monster1");
    Monster<Monster2>("Monster2");
    Monster<Monster3>("Monster3");
    Monster<Monster1__>("Monster1__");
    Monster<Monster2__>("Monster2__");
    Monster<Monster3__>("Monster3__");

    SkillComponent<Skill_Gempower>("Skill_Gempower")
        .Field("skillId", &Skill_Gempower::skillId)
        .Field("LevelCount", &Skill_Gempower::LevelCount);
    SkillComponent<Skill_Telepathy>("Skill_Telepathy").Field("skillId", &Skill_Telepathy::skillId);
    SkillComponent<Skill_ThorsHammer>("Skill_ThorsHammer")
        .Field("skillId", &Skill_ThorsHammer::skillId)
        .Field("LevelCount", &Skill_ThorsHammer::LevelCount)
        .Field("playerX", &Skill_ThorsHammer::playerX)
        .Field("cdSingleTimer", &Skill_ThorsHammer::cdSingleTimer)
        .Field("releaseSingIdx", &Skill_ThorsHammer::releaseSingIdx);
    Reflect<Buff_CaptainShield>("Buff_CaptainShield")
        .Field("skeletonAnimation", &Buff_CaptainShield::skeletonAnimation)
        .Field("skillId", &Buff_CaptainShield::skillId)
        .Field("TotCount", &Buff_CaptainShield::TotCount)
        .Field("CurCount", &Buff_CaptainShield::CurCount)
        .Field("timer", &Buff_CaptainShield::timer);
    Reflect<Buff_WoverineSerum>("Buff_WoverineSerum")
        .Field("skillId", &Buff_WoverineSerum::skillId)
        .Field("CDReleaseTimer", &Buff_WoverineSerum::CDReleaseTimer)
        .Field("CDTimer", &Buff_WoverineSerum::CDTimer)
        .Field("CDTimeInterval", &Buff_WoverineSerum::CDTimeInterval)
        .Field("skeletonAnimation", &Buff_WoverineSerum::skeletonAnimation)
        .Field("buffCount", &Buff_WoverineSerum::buffCount);

    Hero<Player>("Player");
    Hero<Player_>("Player_");

    Reflect<CollisionHandle>("CollisionHandle")
        .Field("beCollObject", &CollisionHandle::beCollObject)
        .Field("BeCollisionData", &CollisionHandle::BeCollisionData)
        .Field("beMonsterSkillObj", &CollisionHandle::beMonsterSkillObj)
        .Field("IsAttackArea", &CollisionHandle::IsAttackArea);

    Reflect<MonsterManager>("MonsterManager")
        .Field("MonsterListTemplates", &MonsterManager::MonsterListTemplates)
        .Field("player", &MonsterManager::player)
        .Field("monster1", &MonsterManager::monster1)
        .Field("monster2", &MonsterManager::monster2)
        .Field("monster3", &MonsterManager::monster3)
        .Field("MonsterList", &MonsterManager::MonsterList)
        .Field("MonsterBeAttackList", &MonsterManager::MonsterBeAttackList)
        .Field("MonsterBeSkillAttackList", &MonsterManager::MonsterBeSkillAttackList)
        .Field("PlayerBeAttackList", &MonsterManager::PlayerBeAttackList)
        .Field("PlayerAttackDirection", &MonsterManager::PlayerAttackDirection)
        .Field("IsBeginLevel", &MonsterManager::IsBeginLevel)
        .Field("checkGenerateMonstersInterval", &MonsterManager::checkGenerateMonstersInterval)
        .Field("checkTimer", &MonsterManager::checkTimer);

    Reflect<ShakeCamera>("ShakeCamera")
        .Field("IsLeft", &ShakeCamera::IsLeft)
        .Field("shakeIdx", &ShakeCamera::shakeIdx);
    Reflect<EffectManager>("EffectManager")
        .Field("FloatTxt", &EffectManager::FloatTxt)
        .Field("KillSpark", &EffectManager::KillSpark);
    Reflect<SkillManager>("SkillManager")
        .Field("Skill_Id_Gempower", &SkillManager::Skill_Id_Gempower)
        .Field("Skill_Id_Telepathy", &SkillManager::Skill_Id_Telepathy)
        .Field("Skill_Id_WoverineSerum", &SkillManager::Skill_Id_WoverineSerum)
        .Field("Skill_Id_CaptainShield", &SkillManager::Skill_Id_CaptainShield)
        .Field("Skill_Id_PowerofMonster", &SkillManager::Skill_Id_PowerofMonster)
        .Field("Skill_Id_ThorsHammer", &SkillManager::Skill_Id_ThorsHammer)
        .Field("player", &SkillManager::player)
        .Field("timer", &SkillManager::timer);
    Reflect<CombatManager>("CombatManager")
        .Field("effectManager", &CombatManager::effectManager)
        .Field("player", &CombatManager::player)
        .Field("shakeCamera", &CombatManager::shakeCamera)
        .Field("curLevel", &CombatManager::curLevel)
        .Field("monsterLeft", &CombatManager::monsterLeft)
        .Field("bestLevel", &CombatManager::bestLevel);
    Reflect<CombatPanelManager>("CombatPanelManager")
        .Field("RestartPanel", &CombatPanelManager::RestartPanel)
        .Field("transLevelPrompt", &CombatPanelManager::transLevelPrompt)
        .Field("imgFlashScreen", &CombatPanelManager::imgFlashScreen)
        .Field("bestTxt", &CombatPanelManager::bestTxt)
        .Field("levelTxt", &CombatPanelManager::levelTxt)
        .Field("monsterTxt", &CombatPanelManager::monsterTxt)
        .Field("player", &CombatPanelManager::player)
        .Field("IsInit", &CombatPanelManager::IsInit);
    Reflect<CombatClick>("CombatClick")
        .Field("combatManager", &CombatClick::combatManager)
        .Field("direction", &CombatClick::direction);
    Reflect<MapController>("MapController")
        .Field("mapWidth", &MapController::mapWidth)
        .Field("previousMapIdx", &MapController::previousMapIdx);
    Reflect<SubMove>("SubMove")
        .Field("son", &SubMove::son)
        .Field("moveToUP", &SubMove::moveToUP)
        .Field("speed", &SubMove::speed);
    Reflect<Wait>("Wait")
        .Field("UpdateAngle", &Wait::UpdateAngle)
        .Field("NowAngle", &Wait::NowAngle);
    Reflect<FollowTarget>("FollowTarget")
        .Field("target", &FollowTarget::target)
        .Field("smoothTime", &FollowTarget::smoothTime);
    Reflect<HpBarLayout>("HpBarLayout")
        .Field("monsterManager", &HpBarLayout::monsterManager)
        .Field("gap", &HpBarLayout::gap);
    Reflect<EdgeMarkers>("EdgeMarkers")
        .Field("camera", &EdgeMarkers::camera)
        .Field("monsterManager", &EdgeMarkers::monsterManager)
        .Field("leftMarker", &EdgeMarkers::leftMarker)
        .Field("rightMarker", &EdgeMarkers::rightMarker)
        .Field("leftCount", &EdgeMarkers::leftCount)
        .Field("rightCount", &EdgeMarkers::rightCount);
    Reflect<FightHint>("FightHint")
        .Field("hint", &FightHint::hint)
        .Field("hitsToLearn", &FightHint::hitsToLearn);
    RegisterSkillTypes();
}

}  // namespace combat
