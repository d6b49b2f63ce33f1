#pragma once
// The older hero, kept selectable in templates: every tap swings at once (no combo
// queue), hops without a cooldown and counts no time between hops.

#include "combat/player/Player.h"

namespace combat {

class Player_ : public Player {
public:
    const char* TypeName() const override { return "Player_"; }

    void FixedUpdate() override {}
    void OnOperation(int type) override;
    void OnActionComplete(const engine::TrackEntry* entry) override;

protected:
    bool UsesHopCooldown() const override { return false; }
};

}  // namespace combat
