#pragma once
// The monkey's falling attack, dropped where the hero stood when the monkey's attack
// ended: a warning for one second, then the attack object falls from 15 units above onto
// the spot in half a second and the whole attack goes. Its collider (tag "Monster")
// relays to the monkey, so the hero takes the monkey's attack value, once.

#include "combat/monsters/MonsterKillBase.h"

namespace engine {
class Transform;
}

namespace combat {

class Monster2Kill : public MonsterKillBase {
public:
    const char* TypeName() const override { return "Monster2Kill"; }
    bool WantsUpdate() const override { return true; }

    static constexpr float kWarningSeconds = 1;
    static constexpr float kFallHeight = 15;
    static constexpr float kFallSeconds = 0.5f;

    engine::Ref<engine::Transform> transAttackObject;  // the falling object; hidden until the fall
    float CDTimer = 1;                                 // warning time left before the fall

    // Starts the fall: the sign goes, the object drops onto the spot, and at the end the
    // attack leaves the hero's hit list and is destroyed.
    void BeginAttack();

    void Awake() override;
    void Start() override;
    // Runs also while the fight is paused.
    void Update() override;
};

}  // namespace combat
