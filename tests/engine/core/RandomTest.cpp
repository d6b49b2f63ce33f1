/*
 * Checks that draws repeat for a given seed and stay inside their range, where the upper bound is
 * excluded for integers and allowed for floats.
 */
#include "engine/core/Random.h"

#include <gtest/gtest.h>

#include <set>
#include <vector>

namespace engine {
namespace {

TEST(RandomTest, SameSeedSameDrawsAndReseedRestarts) {
    Random a(42);
    Random b(42);
    std::vector<int> first;
    for (int i = 0; i < 50; ++i) {
        first.push_back(a.RangeInt(0, 1000));
        EXPECT_EQ(first.back(), b.RangeInt(0, 1000));
    }
    a.Seed(42);
    for (int value : first) {
        EXPECT_EQ(a.RangeInt(0, 1000), value);
    }
}

TEST(RandomTest, RangesKeepTheirBounds) {
    Random random(7);
    std::set<int> seen;
    for (int i = 0; i < 2000; ++i) {
        int value = random.RangeInt(-3, 3);
        EXPECT_GE(value, -3);
        EXPECT_LT(value, 3);
        seen.insert(value);
        float f = random.RangeFloat(0.5f, 1.5f);
        EXPECT_GE(f, 0.5f);
        EXPECT_LE(f, 1.5f);
    }
    // -3 to 2 makes six values, since 3 itself is never drawn.
    EXPECT_EQ(seen.size(), 6u) << "every value of the range is drawn";
    // An empty or reversed range gives back its first argument.
    EXPECT_EQ(random.RangeInt(5, 5), 5);
    EXPECT_EQ(random.RangeInt(5, 2), 5);
    EXPECT_EQ(random.RangeFloat(2.0f, 2.0f), 2.0f);
}

}  // namespace
}  // namespace engine
