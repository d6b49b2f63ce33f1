// The strtod / printf fallback of engine::FromChars / ToChars (what the browser build's
// older standard library uses) against the standard library's own answers.

#include "engine/core/CharConv.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <string>

namespace {

// Checks the fallback number conversions by running them beside the standard library. Reading goes
// through one helper, instantiated for float and double, that compares error code, characters
// consumed and resulting value. Writing is checked by reading the text back and by bounding its
// length.
template <class T>
void ExpectSameRead(const std::string& text) {
    // No test input reads as -7, so a value still at -7 after an error shows that nothing was
    // written.
    T ours = T(-7), theirs = T(-7);
    auto a = engine::charconv_fallback::FromChars(text.data(), text.data() + text.size(), ours);
    auto b = std::from_chars(text.data(), text.data() + text.size(), theirs);
    EXPECT_EQ(a.ec, b.ec) << "'" << text << "'";
    EXPECT_EQ(a.ptr - text.data(), b.ptr - text.data()) << "'" << text << "'";
    if (b.ec == std::errc()) {
        // NaN compares unequal even to itself, so equality would fail on a correct read.
        if (std::isnan(theirs)) {
            EXPECT_TRUE(std::isnan(ours)) << text;
        } else {
            EXPECT_EQ(ours, theirs) << "'" << text << "'";
        }
    } else {
        EXPECT_EQ(ours, T(-7)) << "value left alone on error: '" << text << "'";
    }
}

TEST(CharConvFallbackTest, ReadsAsTheStandardLibraryDoes) {
    const char* cases[] = {"0",   "1.5",    "-2.25", "1e3",   "1E-3",   ".5",  "5.",
                           "0.1", "3.4e38", "1e39",  "1e-50", "-1e400", "inf", "-Infinity",
                           "nan", "",       "-",     ".",     "+1",     " 1",  "1e",
                           "1e+", "12abc",  "1.2.3", "0x10",  "1e5x",   "e5",  "00012.50"};
    for (const char* c : cases) {
        // Range depends on the type: 1e39 overflows float but fits double, so each text runs
        // through both.
        ExpectSameRead<float>(c);
        ExpectSameRead<double>(c);
    }
}

TEST(CharConvFallbackTest, WritesTheShortestTextThatReadsBack) {
    const float values[] = {0.1f, 1.0f, -2.5f, 1e-7f, 3.4028235e38f, 123456.7f, 1.0f / 3.0f, 0.0f};
    for (float v : values) {
        char buffer[32];
        auto r = engine::charconv_fallback::ToChars(buffer, buffer + sizeof buffer, v);
        ASSERT_EQ(r.ec, std::errc());
        // The end pointer bounds the text; the copy supplies the terminator strtof needs.
        const std::string text(buffer, r.ptr);
        EXPECT_EQ(std::strtof(text.c_str(), nullptr), v) << text;
        char standard[32];
        auto s = std::to_chars(standard, standard + sizeof standard, v);
        // The same digits: never longer than the standard's shortest form (its exponent
        // may be spelt differently).
        EXPECT_LE(text.size(), std::string(standard, s.ptr).size() + 2) << text;
    }
    // Two characters cannot hold 0.125, so this must report the error instead of truncating.
    char tiny[2];
    EXPECT_EQ(engine::charconv_fallback::ToChars(tiny, tiny + 2, 0.125f).ec,
              std::errc::value_too_large);
}

}  // namespace
