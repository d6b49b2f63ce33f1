/*
 * Checks how the portrait design is scaled and centred in an output of another shape, and how
 * points map between the two. Each case fits a size, sends the design's corners to the output,
 * then feeds those results into the engine's screen mapping, which turns y upside down.
 */
#include "platform/desktop/Letterbox.h"

#include <gtest/gtest.h>

namespace desktop {
namespace {

TEST(LetterboxTest, FitsTheDesignWholeAndCentred) {
    struct Case {
        int width, height;
        float scale, offsetX, offsetY;
    };
    for (const Case& c : std::vector<Case>{
             {1080, 1920, 1, 0, 0},
             {540, 960, 0.5f, 0, 0},
             {1080, 1080, 0.5625f, 236.25f, 0},  // square: bars left and right
             {540, 1200, 0.5f, 0, 120},          // taller: bars above and below
             {1920, 1080, 0.5625f, 656.25f, 0},  // landscape
         }) {
        // The tighter side sets the scale: 540 x 1200 allows 0.5 across and 0.625 down, so 0.5 is
        // used, the design is 960 high and the 240 left over is split into 120 above and below.
        Letterbox box = Letterbox::Fit(c.width, c.height);
        SCOPED_TRACE(std::to_string(c.width) + "x" + std::to_string(c.height));
        EXPECT_FLOAT_EQ(box.scale, c.scale);
        EXPECT_FLOAT_EQ(box.offsetX, c.offsetX);
        EXPECT_FLOAT_EQ(box.offsetY, c.offsetY);
        // The design's corners land on the output's design area and back.
        engine::Vector2 topLeft = box.ToOutput({0, 0});
        engine::Vector2 bottomRight = box.ToOutput({kDesignWidth, kDesignHeight});
        EXPECT_FLOAT_EQ(topLeft.x, c.offsetX);
        EXPECT_FLOAT_EQ(bottomRight.y, c.offsetY + kDesignHeight * c.scale);
        // The engine's screen has its origin at the bottom left.
        engine::Vector2 screen = box.ToEngineScreen(topLeft.x, topLeft.y);
        EXPECT_NEAR(screen.x, 0, 1e-3);
        EXPECT_NEAR(screen.y, kDesignHeight, 1e-3);
        screen = box.ToEngineScreen(bottomRight.x, bottomRight.y);
        EXPECT_NEAR(screen.x, kDesignWidth, 1e-3);
        EXPECT_NEAR(screen.y, 0, 1e-3);
    }
}

TEST(LetterboxTest, APointOnABarFallsOutsideTheDesign) {
    Letterbox box = Letterbox::Fit(1080, 1080);
    // The bar is 236.25 wide at scale 0.5625, so x = 10 maps to about -402 and x = 1070 to about
    // 1482, not clamped to the design.
    EXPECT_LT(box.ToEngineScreen(10, 540).x, 0);
    EXPECT_GT(box.ToEngineScreen(1070, 540).x, kDesignWidth);
}

TEST(LetterboxTest, AnEmptyOutputKeepsAUsableMapping) {
    Letterbox box = Letterbox::Fit(0, 0);
    EXPECT_FLOAT_EQ(box.scale, 1);
}

}  // namespace
}  // namespace desktop
