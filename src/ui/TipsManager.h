#pragma once
// Floating tips: a bar with a text that springs open, rises and fades out by itself, over
// the whole interface. Each tip is a copy ("tempTip") of the tips root's inactive child
// "TipItem", and lives about 2.2 s. Registered as "TipsManager"; ShowTips is open to the
// scripts.

#include <string>

#include "base/Manager.h"
#include "engine/core/Outcome.h"
#include "engine/tween/TweenManager.h"

namespace luagame {

class TipsManager : public Manager {
public:
    // Seconds of each step of a tip's life.
    static constexpr float kGrowSeconds = 0.2f;
    static constexpr float kRiseSeconds = 1.0f;
    static constexpr float kFadeSeconds = 1.0f;
    static constexpr float kRiseHeight = 400;

    // `tweens` animates the tips; it must outlive the manager.
    explicit TipsManager(engine::TweenManager& tweens) : tweens_(tweens) {}
    const char* TypeName() const override { return "TipsManager"; }

    // Shows one tip. A tips root without "TipItem", or a template without the child
    // "Text", is a fault of the scene: the error says which, and nothing is shown.
    engine::Outcome<bool> ShowTips(const std::string& txt);

private:
    engine::TweenManager& tweens_;
};

// On the tips layer: sizes its rectangle to the screen when first run.
class TipsComponent : public engine::Component {
public:
    const char* TypeName() const override { return "TipsComponent"; }
    bool WantsUpdate() const override { return false; }
    void Start() override;
};

}  // namespace luagame
