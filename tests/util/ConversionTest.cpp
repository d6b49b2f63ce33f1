/*
 * Pins down how Util turns doubles and text into int32, int64 and single-precision values.
 * Whole-number results round halves to the even neighbour, and Float keeps two decimals. Failures
 * come in two kinds that a caller can tell apart: text that is not a number throws
 * std::invalid_argument, while a number that does not fit the target, NaN included, throws
 * std::out_of_range. The tests share no state and can run in any order.
 */
#include "util/Util.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <stdexcept>

namespace luagame {
namespace {

constexpr double kNaN = std::numeric_limits<double>::quiet_NaN();
constexpr double kInf = std::numeric_limits<double>::infinity();

// The range applies to the rounded value, not the input: -2147483648.5 lies below the int32
// minimum, but its half goes to the even -2147483648, which fits.
TEST(ConversionTest, IntRoundsHalvesToEven) {
    struct Case {
        double in;
        int32_t out;
    };
    const Case cases[] = {
        {2.5, 2},
        {3.5, 4},
        {-2.5, -2},
        {-3.5, -4},
        {0.5, 0},
        {1.5, 2},
        {2.4999999, 2},
        {2.5000001, 3},
        {-0.4, 0},
        {7.0, 7},
        {2147483647.4, 2147483647},
        {-2147483648.5, std::numeric_limits<int32_t>::min()},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(Util::Int(c.in), c.out) << c.in;
    }
}

TEST(ConversionTest, LongRoundsLikeIntOverTheWiderRange) {
    EXPECT_EQ(Util::Long(2.5), 2);
    EXPECT_EQ(Util::Long(3.5), 4);
    // -2^63 is a power of two and so has an exact double, which lets the lower limit be tested
    // without text.
    EXPECT_EQ(Util::Long(-9223372036854775808.0), std::numeric_limits<int64_t>::min());
    EXPECT_EQ(Util::Long(4294967296.5), 4294967296);
}

TEST(ConversionTest, NumericTextIsParsed) {
    EXPECT_EQ(Util::Int("42"), 42);
    EXPECT_EQ(Util::Int("  -7\n"), -7);
    EXPECT_EQ(Util::Int("+5"), 5);
    EXPECT_EQ(Util::Int("2.5"), 2);
    EXPECT_EQ(Util::Int("3.5"), 4);
    EXPECT_EQ(Util::Int("1e3"), 1000);
    EXPECT_EQ(Util::Int("-2147483648"), std::numeric_limits<int32_t>::min());
    // Integer text is read exactly, not through a double (2^53 + 1 has no double).
    EXPECT_EQ(Util::Long("9007199254740993"), 9007199254740993);
    // The upper limit has to come from text, because the nearest double to 2^63 - 1 is 2^63, which
    // is already out of range.
    EXPECT_EQ(Util::Long("9223372036854775807"), std::numeric_limits<int64_t>::max());
    EXPECT_FLOAT_EQ(Util::Float(" 2.345 "), 2.35f);
}

TEST(ConversionTest, FloatRoundsTheSinglePrecisionValueToCents) {
    struct Case {
        double in;
        float out;
    };
    const Case cases[] = {
        {0.125, 0.12f},                    // an exact half goes to the even neighbour
        {0.375, 0.38f},                    // ... which can be the upper one
        {-0.125, -0.12f}, {2.345, 2.35f},  // 2.345f lies slightly above 2.345
        {1.005, 1.0f},                     // 1.005f lies slightly below 1.005
        {3.14159, 3.14f}, {100.0, 100.0f}, {0.0, 0.0f},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(Util::Float(c.in), c.out) << c.in;
    }
    // Rounded on the double, 2.345 would give 2.34 or 2.35 by accident; on the single
    // value it is 2.35 whatever the double was.
    EXPECT_EQ(Util::Float(2.3450000000000002), 2.35f);
}

TEST(ConversionTest, BadTextIsRejectedWithAClearMessage) {
    const char* const bad[] = {"",    "   ",   "abc", "12abc", "0x10", "inf",
                               "nan", "1,000", "+-1", "--1",   "1 2"};
    for (const char* text : bad) {
        EXPECT_THROW(Util::Int(text), std::invalid_argument) << '"' << text << '"';
        EXPECT_THROW(Util::Long(text), std::invalid_argument) << '"' << text << '"';
        EXPECT_THROW(Util::Float(text), std::invalid_argument) << '"' << text << '"';
    }
    // EXPECT_THROW checks the type alone, so the message needs a catch of its own. It names the
    // conversion and quotes the text it was given.
    try {
        Util::Int("abc");
        FAIL() << "no error";
    } catch (const std::invalid_argument& error) {
        EXPECT_STREQ(error.what(), "Int(): \"abc\" is not a number");
    }
}

TEST(ConversionTest, ValuesOutOfRangeAreRejected) {
    EXPECT_THROW(Util::Int(2147483647.5), std::out_of_range);  // rounds to 2^31
    EXPECT_THROW(Util::Int(-2147483649.0), std::out_of_range);
    EXPECT_THROW(Util::Int(kNaN), std::out_of_range);
    EXPECT_THROW(Util::Int(kInf), std::out_of_range);
    EXPECT_THROW(Util::Int("2147483648"), std::out_of_range);
    EXPECT_THROW(Util::Int("1e10"), std::out_of_range);
    EXPECT_THROW(Util::Long(9223372036854775808.0), std::out_of_range);
    EXPECT_THROW(Util::Long(-kInf), std::out_of_range);
    EXPECT_THROW(Util::Long("9223372036854775808"), std::out_of_range);
    // Well-formed text whose value is too large even for a double counts as out of range, not as
    // bad text.
    EXPECT_THROW(Util::Long("1e400"), std::out_of_range);
    EXPECT_THROW(Util::Float(1e39), std::out_of_range);
    EXPECT_THROW(Util::Float(kNaN), std::out_of_range);
    EXPECT_THROW(Util::Float("1e39"), std::out_of_range);
}

}  // namespace
}  // namespace luagame
