#pragma once
// Floating numbers over the fighters: a copy of the text template pops up at height 1.5
// above the role, swells, rises to height 4 within one second and shrinks away. Its
// colour says what happened (damage dealt, damage taken, healing, a blocked hit); texts
// started close together are stacked so each stays readable. Also the burst of sparks
// on a kill.

#include <string>
#include <vector>

#include "engine/core/Component.h"
#include "engine/core/GameObject.h"
#include "engine/core/Math.h"
#include "engine/core/Ref.h"

namespace combat {

// What a floating text reports; each has its colour.
enum class FloatKind {
    Template,  // the template's own colour
    Dealt,     // damage the hero's side did to a monster
    Taken,     // damage the hero took
    Healed,    // hit points or attack gained
    Blocked,   // a hit that a shield cancelled
};

class EffectManager : public engine::Component {
public:
    const char* TypeName() const override { return "EffectManager"; }
    bool WantsUpdate() const override { return false; }

    static constexpr float kStartY = 1.5f;
    static constexpr float kEndY = 4;
    static constexpr float kLifeSeconds = 1;
    // A text started within this time of another near it is lifted by one step.
    static constexpr float kStackSeconds = 0.3f;
    static constexpr float kStackStep = 0.6f;
    static constexpr float kStackNear = 1.2f;  // horizontal distance counted as near
    static constexpr int kBurstSparks = 8;
    static constexpr float kBurstSeconds = 0.35f;

    engine::Ref<engine::GameObject> FloatTxt;   // the template: an object with a text mesh
    engine::Ref<engine::GameObject> KillSpark;  // one spark of the kill burst: a sprite

    static engine::Color ColorOf(FloatKind kind);

    // One floating text at local x `targetX` (this object shares the roles' frame);
    // green when `IsAdd`, else in the template's colour.
    void ShowFloatTxt(const std::string& str, float targetX, bool IsAdd = false);
    void ShowFloatTxt(const std::string& str, float targetX, FloatKind kind);
    // Sparks flying out from (x, y) in this object's frame, gone within kBurstSeconds.
    void ShowKillBurst(float x, float y);

private:
    struct Recent {
        double time;
        float x;
        int step;
    };
    // The stacking step for a text starting now at `x`.
    int StackStep(float x);
    // A spark for a burst: one a past burst left, or a new copy of `original`.
    engine::GameObject* TakeSpark(const engine::GameObject& original);
    std::vector<Recent> recent_;
    // Sparks of past bursts, switched off: kills come often, and copying eight objects
    // for each was most of what a kill allocated.
    std::vector<engine::Ref<engine::GameObject>> idleSparks_;
};

}  // namespace combat
