#pragma once
// A seedable source of random numbers. Each instance has its own state, so a test or a
// replay can seed one and get the same draws again.

#include <cstdint>
#include <random>

namespace engine {

class Random {
public:
    // Seeded from the operating system's entropy source.
    Random();
    explicit Random(uint32_t seed);

    // Uniform in [min, maxExclusive); returns min when maxExclusive <= min.
    int RangeInt(int min, int maxExclusive);
    // Uniform in [min, maxInclusive]; returns min when maxInclusive <= min.
    float RangeFloat(float min, float maxInclusive);
    void Seed(uint32_t seed);

private:
    std::mt19937 engine_;
};

}  // namespace engine
