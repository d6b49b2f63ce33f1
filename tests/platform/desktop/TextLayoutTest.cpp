// Texts as the painter lays them out: lines where the wrap width and the newlines put
// them, work that grows with the text's length and no faster, and a cap on how much of
// one text is laid out.

#include "platform/desktop/TextLayout.h"

#include <SDL_ttf.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "engine/log/Log.h"
#include "platform/desktop/Offscreen.h"
#include "platform/desktop/SdlLibraries.h"

namespace desktop {
namespace {

// Checks text layout by comparing what the painter's TextCache returns with sizes the tests work
// out themselves from the same FontLibrary through SDL_ttf. The fixture brings up SDL, the fonts
// and an offscreen painter for each test. Expected line counts come from a deliberately simple
// word wrap, while texture sizes, a byte counter, pixels read back and captured log lines are the
// evidence. The cache lives as long as the fixture, so repeated requests inside one test can be
// answered from it, and the cap test relies on that.
std::string Repeated(const std::string& piece, size_t times) {
    std::string text;
    text.reserve(piece.size() * times);
    for (size_t i = 0; i < times; ++i) {
        text += piece;
    }
    return text;
}

class TextLayoutTest : public ::testing::Test {
protected:
    // A fatal failure here keeps the test body from running, so no test measures or draws with a
    // font that was not found.
    void SetUp() override {
        ASSERT_TRUE(sdl.ok()) << sdl.error();
        ASSERT_FALSE(fonts.fontFile().empty()) << "scripts/setup installs fonts-wqy-microhei";
        ASSERT_TRUE(offscreen.ok());
    }
    int Width(const std::string& text, int pixelSize) {
        int w = 0;
        int h = 0;
        TTF_SizeUTF8(fonts.At(pixelSize), text.c_str(), &w, &h);
        return w;
    }
    int Skip(int pixelSize) { return TTF_FontLineSkip(fonts.At(pixelSize)); }
    // Lines of `text` by greedy word wrap, each candidate line measured whole.
    int WordWrappedLines(const std::string& text, int pixelSize, int wrap) {
        int lines = 0;
        std::string line;
        size_t at = 0;
        // The bound includes text.size(), so an empty text or one ending in a space still yields a
        // last, empty word. The loop ends at the break, once no further space is found.
        while (at <= text.size()) {
            size_t space = text.find(' ', at);
            std::string word = text.substr(at, space == std::string::npos ? space : space - at);
            std::string longer = line.empty() ? word : line + " " + word;
            // A word too wide for the wrap width still goes on an empty line. Without the first
            // condition it would close a line that holds nothing and the count would be one too
            // high.
            if (!line.empty() && Width(longer, pixelSize) > wrap) {
                ++lines;
                line = word;
            } else {
                line = longer;
            }
            if (space == std::string::npos) {
                break;
            }
            at = space + 1;
        }
        // Only closed lines were counted, so the one still being filled is added; an empty text
        // therefore counts as one line.
        return lines + 1;
    }
    // The font work of laying out and rendering `text` once.
    int64_t FontWork(const std::string& text, int pixelSize, int wrap) {
        // The counter runs on across calls, so the difference isolates this one. The combination
        // of text, size and wrap must be new to the cache, or little or no work would be measured.
        const int64_t before = texts().fontBytes();
        EXPECT_NE(texts().Get(text, pixelSize, wrap).texture, nullptr);
        return texts().fontBytes() - before;
    }
    TextCache& texts() { return offscreen.painter().texts(); }

    // Offscreen is built from fonts, so fonts must be declared first. Members are destroyed in
    // reverse order, which keeps sdl alive until both are gone.
    SdlLibraries sdl{false};
    FontLibrary fonts;
    Offscreen offscreen{fonts};
};

TEST_F(TextLayoutTest, LinesBreakAtNewlinesAndBeforeWordsPastTheWrapWidth) {
    const int size = 48;
    const std::string words = "one two three four five six seven eight";
    struct Case {
        std::string text;
        int wrap;
        int lines;
        int width;
    };
    // A wrap of 0 means no wrapping. A text that wraps reports the full wrap width, 300 for the
    // words, while "ab" at 500 stays on one line and reports its own width. A newline at the end
    // adds no line, an empty line between two newlines counts, and a carriage return adds no
    // width.
    const std::vector<Case> cases = {
        {"ab", 500, 1, Width("ab", size)},
        {"ab", 0, 1, Width("ab", size)},
        {words, 0, 1, Width(words, size)},
        {words, 300, WordWrappedLines(words, size, 300), 300},
        {"a\n\nb", 0, 3, std::max(Width("a", size), Width("b", size))},
        {"abc\n", 0, 1, Width("abc", size)},
        {"abc\r\ndef", 0, 2, std::max(Width("abc", size), Width("def", size))},
        {"解包完成 100%", 300, 2, 300},
        {"解包完成", 100, 2, std::max(100, Width("解包", size))},  // no space: between characters
        // Narrower than any character: one a line, the space dropped.
        {"a b", 1, 2, std::max(Width("a", size), Width("b", size))},
        {"x", 1, 1, Width("x", size)},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text + " at " + std::to_string(c.wrap));
        TextTexture t = texts().Get(c.text, size, c.wrap);
        ASSERT_NE(t.texture, nullptr);
        // The height is a whole number of line skips, so it reveals how many lines were laid out.
        EXPECT_EQ(t.height, c.lines * Skip(size));
        EXPECT_EQ(t.width, c.width);
    }
    EXPECT_GE(WordWrappedLines(words, size, 300), 3) << "the case above wraps";
}

TEST_F(TextLayoutTest, WrappedLinesAlignWithinTheBox) {
    Painter& p = offscreen.painter();
    TextStyle style;
    style.fontSize = 48;
    style.color = {1, 1, 1, 1};
    style.vertical = TextAlign::Start;
    const engine::Color background{0, 0, 0, 1};
    // The last line holds only "x": where its ink is shows the alignment.
    const std::string text = "wide wide wide wide\nx";
    const int skip = Skip(48);
    const int lines = WordWrappedLines("wide wide wide wide", 48, 300) + 1;
    // One line is the "x", so at least three means the wide words really wrapped and the last
    // line's place depends on both wrapping and the newline.
    ASSERT_GE(lines, 3);
    auto inkOfLastLine = [&](int x0, int x1) {
        int n = 0;
        for (int y = (lines - 1) * skip; y < lines * skip; ++y) {
            for (int x = x0; x < x1; ++x) {
                n += offscreen.Pixel(x, y).r > 0 ? 1 : 0;
            }
        }
        return n;
    };
    for (TextAlign align : {TextAlign::Start, TextAlign::End}) {
        style.horizontal = align;
        p.Begin(background);
        p.DrawText(text, style, 0, 0, 300, 1000);
        p.End();
        const bool left = align == TextAlign::Start;
        // Start expects ink in x 0..49 and none in 100..299; End expects it in 250..299 and none
        // in 0..199. The untested strip between leaves room for the width of the glyph.
        EXPECT_GT(inkOfLastLine(left ? 0 : 250, left ? 50 : 300), 0) << left;
        EXPECT_EQ(inkOfLastLine(left ? 100 : 0, left ? 300 : 200), 0) << left;
    }
}

// Counted, not timed: the bytes the font is handed for a text ten times as long.
TEST_F(TextLayoutTest, LayoutWorkGrowsWithTheTextNotFaster) {
    struct Case {
        const char* name;
        std::string piece;
        int wrap;
    };
    const std::vector<Case> cases = {
        {"words wrapped", "word abc ", 500},      {"lines", "line of text\n", 0},
        {"lines wrapped", "line of text\n", 500}, {"characters wrapped", "解包完成", 300},
        {"one long line", "0123456789", 0},       {"a character a line", "ab", 1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Sized in bytes, rounded down to whole pieces: "word abc " has 9 bytes, so 88 repeats
        // give 792 bytes and the long text 7920. Even tenfold, the texts stay below the cap on
        // characters, which would otherwise cut the work and spoil the ratio.
        const size_t times = 800 / c.piece.size();
        const int64_t once = FontWork(Repeated(c.piece, times), 20, c.wrap);
        const int64_t tenfold = FontWork(Repeated(c.piece, times * 10), 20, c.wrap);
        // Two zero counts would satisfy both bounds below.
        ASSERT_GT(once, 0);
        // Linear work gives a ratio near 10, and the margin allows for fixed costs and line ends.
        // Quadratic work would come out near 100.
        EXPECT_GE(tenfold, 9 * once);
        EXPECT_LE(tenfold, 11 * once) << "the work grows faster than the text";
    }
}

TEST_F(TextLayoutTest, ATextPastTheCapIsCutToItsFirstCharactersAndSaysSoOnce) {
    // Three bytes a character: the cut falls between characters, not bytes.
    const std::string capped = Repeated("解", kMaxLaidOutCharacters);
    const std::string longer = capped + Repeated("包", 2000);
    Painter& p = offscreen.painter();
    TextStyle style;
    style.fontSize = 8;
    style.color = {1, 1, 1, 1};
    style.wrap = false;

    // Must exist before the first frame, since the warning comes with the first layout and later
    // frames reuse the result.
    engine::CapturedLog log;
    for (int frame = 0; frame < 5; ++frame) {
        p.Begin({0, 0, 0, 1});
        p.DrawText(longer, style, 0, 0, 1080, 100);
        p.End();
    }
    EXPECT_EQ(log.Count("cut"), 1u);
    EXPECT_TRUE(log.Contains(engine::LogLevel::Warning,
                             "a text of 12000 characters is cut to its first 10000 for drawing"));

    // Size, wrap 0 and alignment must match what DrawText asked for with this style. Any
    // difference would ask for another layout, and the long text would be cut and logged a second
    // time.
    const int align = static_cast<int>(style.horizontal);
    TextTexture cut = texts().Get(longer, 8, 0, align);
    EXPECT_EQ(log.Count("cut"), 1u) << "what the frames drew, not laid out again";
    TextTexture whole = texts().Get(capped, 8, 0, align);
    ASSERT_NE(cut.texture, nullptr);
    ASSERT_NE(whole.texture, nullptr);
    EXPECT_EQ(cut.width, whole.width) << "laid out as its first characters";
    EXPECT_EQ(cut.width, Width(capped, 8));
    EXPECT_EQ(log.Count("cut"), 1u) << "a text at the cap is not cut";
}

}  // namespace
}  // namespace desktop
