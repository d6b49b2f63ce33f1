#pragma once
// The first fight's hint ("tap left / right to strike"): shown until the player's
// strikes have hit twice, then gone for good (remembered in the stored preferences).

#include <string>

#include "engine/core/Component.h"
#include "engine/core/GameObject.h"
#include "engine/core/Ref.h"

namespace combat {

class FightHint : public engine::Component {
public:
    const char* TypeName() const override { return "FightHint"; }

    // Set to 1 once the hint has done its job.
    static constexpr const char* kSeenKey = "FightHintSeen";

    engine::Ref<engine::GameObject> hint;  // the hint's object
    int hitsToLearn = 2;                   // strikes that must land before it goes

    void Start() override;
    void Update() override;

private:
    void Finish();
    int hits_at_start_ = 0;
};

}  // namespace combat
