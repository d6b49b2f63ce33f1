#pragma once
// Floating numbers over the fighters: a copy of the text template pops up at height 1.5
// above the role, swells, rises to height 4 within one second and shrinks away.

#include <string>

#include "engine/core/Component.h"
#include "engine/core/GameObject.h"
#include "engine/core/Ref.h"

namespace combat {

class EffectManager : public engine::Component {
public:
    const char* TypeName() const override { return "EffectManager"; }
    bool WantsUpdate() const override { return false; }

    static constexpr float kStartY = 1.5f;
    static constexpr float kEndY = 4;
    static constexpr float kLifeSeconds = 1;

    engine::Ref<engine::GameObject> FloatTxt;  // the template: an object with a text mesh

    // One floating text at local x `targetX` (this object shares the roles' frame);
    // green when `IsAdd`, else in the template's colour.
    void ShowFloatTxt(const std::string& str, float targetX, bool IsAdd = false);
};

}  // namespace combat
