#pragma once
// A fighter on the strip: the hero or a monster. Carries the attack values (its base),
// hit points, its skeleton, the HP bar over its head and its shadow, and the shared
// rules: stats from kind and level, the damage rule, HP bar, floating texts, the hit
// spark and facing. The hero and monster controllers decide what a contact means
// through the virtual operations.

#include <string>

#include "combat/CollisionData.h"
#include "combat/EffectManager.h"
#include "engine/core/Ref.h"
#include "engine/core/Transform.h"

namespace engine {
class Collider2D;
class GameObject;
class SkeletonAnimation;
class SpriteRenderer;
class TextMesh;
}  // namespace engine

namespace combat {

class MonsterManager;

class RoleBase : public CollisionData {
public:
    const char* TypeName() const override { return "RoleBase"; }
    bool WantsUpdate() const override { return false; }

    bool IsDie = false;                          // dead: controllers ignore input and contacts
    bool IsUseArms = false;                      // the hero holds the axe
    float speed = 2;                             // a monster's walking speed, units per second
    engine::Ref<MonsterManager> monsterManager;  // or the scene's one, when unset
    double baseHP = 0;                           // hit points before level scaling
    double HP = 100;                             // current hit points, whole after any change
    double TotHP = 1;                            // maximum hit points
    double defenseValue = 0;                     // carried for the scripts; hits do not read it
    std::string curActionState = "idle";         // carried for the scripts
    bool IsAttacking = false;        // inside an attack animation: melee contacts deal damage
    float ActionContinueTimer = 10;  // carried for the scripts
    engine::Ref<engine::SkeletonAnimation> skeletonAnimation;  // the body
    engine::Ref<engine::Transform> RoleRoot;                   // the node holding the body
    engine::Ref<engine::SkeletonAnimation> hitAnimation;       // the hit spark
    float monsterTargetX = 0;                   // a monster's current place in its line
    float autoAttInterval = 1;                  // seconds a monster waits between attacks
    int MonsterType = 1;                        // stat row: -1 hero, 1 fox, 2 monkey, 3 bird
    engine::Ref<engine::TextMesh> hpTxt;        // HP number over the head
    engine::Ref<engine::SpriteRenderer> hpSpr;  // HP bar fill (tiled size)
    engine::Ref<engine::Transform> hpSprBG;     // HP bar background
    engine::Ref<engine::GameObject> shadow;     // ground shadow

    // Stats from MonsterType and the current level; HP filled up.
    void InitRoleBaseInfo();
    // The damage rule; true when the role died.
    bool HurtSettlement(double hurtVal);
    // HP number and bar; both hidden at 0 HP.
    void UpdateHp();
    // A floating damage text above the role: coloured as damage taken on the hero and as
    // damage dealt on a monster (`IsPlayer` changes nothing).
    void ShowHurtText(const std::string& str, bool IsPlayer = false);
    // A green floating text above the role.
    void ShowAddHpText(const std::string& str);
    void PlayHitAnim();
    // Turns the body: +1 keeps the art (facing left), anything below 0 mirrors it; 0
    // changes nothing.
    void SetFlip(float horizontal);
    void ShowShadow(bool isShow);
    // Adds to the temporary attack bonus (rounded, never below 0).
    void AddSkillAddAttack(double val);

    // What a contact means; empty here. `coll` is the other party's collider,
    // `isAttackArea` the flag of the forwarding handle's own collider.
    virtual void ExcTriggerEnter(engine::Collider2D* coll, bool isAttackArea);
    virtual void ExcTriggerExit(engine::Collider2D* coll, bool isAttackArea);
    virtual void ExcTriggerStay(engine::Collider2D* coll, bool isAttackArea);
    // The scripts' door for a melee hit by `beRB`: the side of the strike is read from
    // the monster manager's shared field.
    virtual void BeAttackedHandle(RoleBase* beRB);
    // A melee strike by `striker` toward `side` (1 left, 2 right); the fight's own path.
    virtual void TakeStrike(RoleBase* striker, int side);
    // The side this role's current strike goes to: 1 left, 2 right.
    virtual int StrikeSide() const { return 1; }
    virtual void FindPlayer() {}

    // A floating text of that kind above the role.
    void ShowFloatText(const std::string& str, FloatKind kind);

    // The role's local x, the coordinate every distance of the fight uses.
    float LocalX() const { return transform().localPosition().x; }

protected:
    // The hp bar's width at full health, and its height.
    static constexpr float kBarWidth = 1.5f;
    static constexpr float kBarHeight = 0.28f;
};

}  // namespace combat
