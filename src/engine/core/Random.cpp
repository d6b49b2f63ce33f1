#include "engine/core/Random.h"

namespace engine {

Random::Random() : engine_(std::random_device{}()) {}

Random::Random(uint32_t seed) : engine_(seed) {}

void Random::Seed(uint32_t seed) {
    engine_.seed(seed);
}

int Random::RangeInt(int min, int maxExclusive) {
    if (maxExclusive <= min) {
        return min;
    }
    // The span can exceed INT_MAX (e.g. INT_MIN..INT_MAX), so draw in 64 bits.
    std::uniform_int_distribution<int64_t> pick(min, int64_t{maxExclusive} - 1);
    return static_cast<int>(pick(engine_));
}

float Random::RangeFloat(float min, float maxInclusive) {
    if (maxInclusive <= min) {
        return min;
    }
    // A draw over the whole 32-bit range divided by its maximum reaches both ends.
    const double unit = static_cast<double>(engine_()) / static_cast<double>(std::mt19937::max());
    const float value = static_cast<float>(min + (double{maxInclusive} - min) * unit);
    return value > maxInclusive ? maxInclusive : value;
}

}  // namespace engine
