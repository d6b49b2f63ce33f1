#pragma once
// Easing curves for tweens, by the names scripts use ("OutQuad", "InOutSine", ...).
// The curves are tweeny's; they are evaluated on 0..1 and scaled by the caller, because
// tweeny's bounce-in variants are only right for a start value of 0.

#include <optional>
#include <string_view>

namespace engine {

enum class Ease {
    Linear,
    InSine,
    OutSine,
    InOutSine,
    InQuad,
    OutQuad,
    InOutQuad,
    InCubic,
    OutCubic,
    InOutCubic,
    InQuart,
    OutQuart,
    InOutQuart,
    InQuint,
    OutQuint,
    InOutQuint,
    InExpo,
    OutExpo,
    InOutExpo,
    InCirc,
    OutCirc,
    InOutCirc,
    InElastic,
    OutElastic,
    InOutElastic,
    InBack,
    OutBack,
    InOutBack,
    InBounce,
    OutBounce,
    InOutBounce,
};

// What a tween uses unless told otherwise.
constexpr Ease kDefaultEase = Ease::OutQuad;

// The curve for a name such as "OutBack" (exact case); nothing for an unknown name.
std::optional<Ease> EaseFromName(std::string_view name);
const char* EaseName(Ease ease);

// The eased fraction at `progress` (0..1): about 0 at 0 (exponential curves start just
// above it) and 1 at 1, possibly overshooting in between (back, elastic).
float EaseFraction(Ease ease, float progress);

}  // namespace engine
