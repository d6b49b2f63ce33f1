/*
 * Maps each easing value to its script name and to a plain function that evaluates the matching
 * tweeny curve. One constant table holds all three: lookups by value index it directly, the lookup
 * by name scans it. Compile-time checks keep its rows in step with the enum, so nothing has to be
 * set up at run time.
 */
#include "engine/tween/Ease.h"

#include <array>

#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Wall"
#pragma GCC diagnostic ignored "-Wextra"
#include <tweeny/easing.h>
#pragma GCC diagnostic pop

namespace engine {
namespace {

using Curve = float (*)(float);

// The value is stored beside its name and curve so that the order check can compare it with the
// row's index and the name lookup can return it.
struct EaseEntry {
    Ease ease;
    const char* name;
    Curve curve;
};

// Each curve runs from 0 to 1; tweens scale it to their own range.
template <const auto& curve>
float Unit(float p) {
    // The range is fixed at 0 to 1, so the result is a fraction: a tween from 10 to 20 that gets
    // 0.75 here stands at 17.5.
    return curve.run(p, 0.0f, 1.0f);
}

constexpr std::array kEases{
    EaseEntry{Ease::Linear, "Linear", &Unit<tweeny::easing::linear>},
    EaseEntry{Ease::InSine, "InSine", &Unit<tweeny::easing::sinusoidalIn>},
    EaseEntry{Ease::OutSine, "OutSine", &Unit<tweeny::easing::sinusoidalOut>},
    EaseEntry{Ease::InOutSine, "InOutSine", &Unit<tweeny::easing::sinusoidalInOut>},
    EaseEntry{Ease::InQuad, "InQuad", &Unit<tweeny::easing::quadraticIn>},
    EaseEntry{Ease::OutQuad, "OutQuad", &Unit<tweeny::easing::quadraticOut>},
    EaseEntry{Ease::InOutQuad, "InOutQuad", &Unit<tweeny::easing::quadraticInOut>},
    EaseEntry{Ease::InCubic, "InCubic", &Unit<tweeny::easing::cubicIn>},
    EaseEntry{Ease::OutCubic, "OutCubic", &Unit<tweeny::easing::cubicOut>},
    EaseEntry{Ease::InOutCubic, "InOutCubic", &Unit<tweeny::easing::cubicInOut>},
    EaseEntry{Ease::InQuart, "InQuart", &Unit<tweeny::easing::quarticIn>},
    EaseEntry{Ease::OutQuart, "OutQuart", &Unit<tweeny::easing::quarticOut>},
    EaseEntry{Ease::InOutQuart, "InOutQuart", &Unit<tweeny::easing::quarticInOut>},
    EaseEntry{Ease::InQuint, "InQuint", &Unit<tweeny::easing::quinticIn>},
    EaseEntry{Ease::OutQuint, "OutQuint", &Unit<tweeny::easing::quinticOut>},
    EaseEntry{Ease::InOutQuint, "InOutQuint", &Unit<tweeny::easing::quinticInOut>},
    EaseEntry{Ease::InExpo, "InExpo", &Unit<tweeny::easing::exponentialIn>},
    EaseEntry{Ease::OutExpo, "OutExpo", &Unit<tweeny::easing::exponentialOut>},
    EaseEntry{Ease::InOutExpo, "InOutExpo", &Unit<tweeny::easing::exponentialInOut>},
    EaseEntry{Ease::InCirc, "InCirc", &Unit<tweeny::easing::circularIn>},
    EaseEntry{Ease::OutCirc, "OutCirc", &Unit<tweeny::easing::circularOut>},
    EaseEntry{Ease::InOutCirc, "InOutCirc", &Unit<tweeny::easing::circularInOut>},
    EaseEntry{Ease::InElastic, "InElastic", &Unit<tweeny::easing::elasticIn>},
    EaseEntry{Ease::OutElastic, "OutElastic", &Unit<tweeny::easing::elasticOut>},
    EaseEntry{Ease::InOutElastic, "InOutElastic", &Unit<tweeny::easing::elasticInOut>},
    EaseEntry{Ease::InBack, "InBack", &Unit<tweeny::easing::backIn>},
    EaseEntry{Ease::OutBack, "OutBack", &Unit<tweeny::easing::backOut>},
    EaseEntry{Ease::InOutBack, "InOutBack", &Unit<tweeny::easing::backInOut>},
    EaseEntry{Ease::InBounce, "InBounce", &Unit<tweeny::easing::bounceIn>},
    EaseEntry{Ease::OutBounce, "OutBounce", &Unit<tweeny::easing::bounceOut>},
    EaseEntry{Ease::InOutBounce, "InOutBounce", &Unit<tweeny::easing::bounceInOut>},
};

// The table is indexed by the enum, so it must list every value in order.
constexpr bool TableInEnumOrder() {
    for (size_t i = 0; i < kEases.size(); ++i) {
        // A swapped row or one left out of the middle shows up here: without InQuad, OutQuad would
        // sit at index 4 while its value is 5.
        if (static_cast<size_t>(kEases[i].ease) != i) {
            return false;
        }
    }
    return true;
}
static_assert(TableInEnumOrder());
// The order check alone would pass a table cut short at the end, since the remaining rows still
// match their indexes.
static_assert(kEases.back().ease == Ease::InOutBounce);

}  // namespace

std::optional<Ease> EaseFromName(std::string_view name) {
    for (const EaseEntry& entry : kEases) {
        if (name == entry.name) {
            return entry.ease;
        }
    }
    return std::nullopt;
}

const char* EaseName(Ease ease) {
    // There is no range check, so the value must be one the enum lists. The text is a literal and
    // stays valid for the whole run.
    return kEases[static_cast<size_t>(ease)].name;
}

float EaseFraction(Ease ease, float progress) {
    // Progress is not clamped here; TweenManager::Step takes whole passes off the elapsed time
    // before it calls this.
    return kEases[static_cast<size_t>(ease)].curve(progress);
}

}  // namespace engine
