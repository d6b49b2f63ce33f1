// The game's pictures at fixed points, drawn headless: the menu, the card choice, the fight
// with monsters on both sides, each reward panel, the pause, the settlement, the video that
// revives and the leaderboard without a connection. Each check looks for
// what a player must see there, by its colour in its place (pixels from the top left of 1080 x
// 1920).

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "game/GameScene.h"
#include "platform/desktop/PngPicture.h"

namespace game::testing {
namespace {

using desktop::testing::PngPicture;
using desktop::testing::Rgba;

constexpr int kShotFrame = 900;

struct Spot {
    std::string what;
    int x0, y0, x1, y1;
    Rgba colour;
    double share;  // at least this part of the region has the colour (within 24 a channel)
};

struct Scene {
    const char* name;
    std::vector<Spot> spots;
};

const Rgba kButtonGreen{63, 174, 58}, kButtonBlue{47, 127, 224}, kButtonGold{232, 176, 42},
    kButtonRed{216, 67, 47}, kBannerRed{214, 47, 47}, kFox{240, 138, 42}, kHero{47, 111, 214},
    kCard{253, 246, 227}, kBlade{215, 221, 228}, kBoard{34, 48, 74}, kDarkBoard{14, 19, 30},
    kWhite{255, 255, 255}, kButtonGrey{122, 134, 148}, kArrowYellow{255, 213, 79},
    kCardsBackground{26, 26, 35};

// `count` spots like `first`, each moved by (dx, dy) from the one before, named "what 1",
// "what 2", ... (the cards of a row, the answers of a column).
std::vector<Spot> Repeated(const std::string& what, int count, Spot first, int dx, int dy) {
    std::vector<Spot> spots;
    for (int i = 0; i < count; ++i) {
        Spot s = first;
        s.what = what + " " + std::to_string(i + 1);
        s.x0 += dx * i, s.x1 += dx * i, s.y0 += dy * i, s.y1 += dy * i;
        spots.push_back(s);
    }
    return spots;
}

// The dark board of a reward panel, left of its middle.
Spot Board(int y0, int y1) {
    return {"the panel's board", 130, y0, 200, y1, kBoard, 0.5};
}

const std::vector<Scene> kScenes = {
    {"menu",
     {{"the title banner", 110, 330, 300, 390, kBannerRed, 0.6},
      {"the Play button", 380, 800, 480, 850, kButtonGreen, 0.6},
      {"the Settings button", 720, 1050, 790, 1080, kButtonBlue, 0.6},
      {"the Leaderboard button", 740, 1240, 790, 1270, kButtonGold, 0.6}}},
    {"fight",
     {{"a fox on the left", 0, 1050, 440, 1330, kFox, 0.01},
      {"a fox on the right", 640, 1050, 1080, 1330, kFox, 0.01},
      {"the hero", 440, 1050, 640, 1330, kHero, 0.03}}},
    {"skilldrop", Repeated("card", 3, {"", 60, 1100, 340, 1180, kCard, 0.3}, 340, 0)},
    {"answer", Repeated("answer", 4, {"", 200, 870, 880, 910, kButtonBlue, 0.4}, 0, 160)},
    {"gift",
     {{"the axe's blade", 560, 720, 660, 860, kBlade, 0.1},
      {"the Take button", 300, 1270, 780, 1310, kButtonGold, 0.4},
      Board(600, 1300)}},
    {"offer", {{"the Take button", 320, 1270, 760, 1310, kButtonGreen, 0.4}, Board(600, 1300)}},
    {"settlement",
     {{"the Revive button", 260, 960, 820, 1000, kButtonGold, 0.4},
      {"the Restart button", 260, 1160, 820, 1200, kButtonRed, 0.4},
      {"the Main menu button", 260, 1360, 820, 1400, kButtonBlue, 0.4},
      {"the kills", 380, 690, 700, 730, kWhite, 0.05},
      Board(500, 1400)}},
    {"pause",
     {{"the Resume button", 300, 730, 780, 770, kButtonGreen, 0.4},
      {"the Main menu button", 300, 1280, 780, 1320, kButtonGrey, 0.4},
      Board(700, 1300)}},
    {"rank",
     {{"the local best", 300, 754, 780, 794, kWhite, 0.05},
      {"the Retry button", 420, 1320, 660, 1360, kButtonGreen, 0.4},
      Board(500, 1400)}},
    // Five different role pictures fill the strip; past its right end nothing shows.
    {"cards",
     {{"the brawler", 60, 1470, 100, 1490, {216, 81, 59}, 0.5},
      {"the archer", 260, 1470, 300, 1490, {76, 175, 80}, 0.5},
      {"the mage", 460, 1470, 500, 1490, {126, 87, 194}, 0.5},
      {"the knight", 660, 1470, 700, 1490, {63, 127, 208}, 0.5},
      {"the ninja", 860, 1470, 900, 1490, {55, 71, 79}, 0.5},
      {"nothing past the strip", 1045, 1420, 1078, 1700, kCardsBackground, 0.98},
      {"a drop arrow, no grey slot", 194, 880, 206, 930, kArrowYellow, 0.6}}},
    {"video",
     {{"the darkened board", 130, 600, 200, 800, kDarkBoard, 0.5},
      {"the countdown", 130, 870, 1000, 960, kWhite, 0.02}}},
};

double Share(const PngPicture& p, const Spot& s) {
    const int area = (s.x1 - s.x0) * (s.y1 - s.y0);
    return double(area - p.Differing(s.x0, s.y0, s.x1, s.y1, s.colour, 24)) / area;
}

TEST(GamePicturesTest, EachFixedPointShowsWhatMustBeThere) {
    GameScene scenes;
    ASSERT_EQ(scenes.warm().code, 0) << scenes.warm().Output();
    for (const Scene& scene : kScenes) {
        SCOPED_TRACE(scene.name);
        const std::string shot = scenes.File(std::string(scene.name) + ".png");
        auto run = scenes.Run(scene.name,
                              "ShotFrame = " + std::to_string(kShotFrame) + "\n" +
                                  ReadText(ScenesDir() / (std::string(scene.name) + ".lua")),
                              {"--screenshot", shot + "@" + std::to_string(kShotFrame)});
        ASSERT_EQ(run.code, 0) << run.Output();
        EXPECT_EQ(run.Output().find("[error]"), std::string::npos) << run.Output();
        PngPicture picture(shot);
        ASSERT_TRUE(picture.ok());
        for (const Spot& spot : scene.spots) {
            EXPECT_GE(Share(picture, spot), spot.share) << spot.what << " in " << shot;
        }
    }
}

int Brightness(const PngPicture& p, int x, int y) {
    const Rgba c = p.At(x, y);
    return c.r + c.g + c.b;
}

// Every fighter stands on a soft shadow: along the row through the shadows' middle it
// darkens step by step from the rim inwards (a flat rectangle would be one step).
TEST(GamePicturesTest, FightersStandOnShadowsThatFadeAtTheirRim) {
    GameScene scenes;
    ASSERT_EQ(scenes.warm().code, 0) << scenes.warm().Output();
    const std::string shot = scenes.File("fight.png");
    auto run = scenes.Run(
        "fight",
        "ShotFrame = " + std::to_string(kShotFrame) + "\n" + ReadText(ScenesDir() / "fight.lua"),
        {"--screenshot", shot + "@" + std::to_string(kShotFrame)});
    ASSERT_EQ(run.code, 0) << run.Output();
    PngPicture picture(shot);
    ASSERT_TRUE(picture.ok());
    constexpr int kRow = 1299;  // just above the ground line, under the fighters' feet
    struct Rim {
        const char* whose;
        int x, step;  // from the rim inwards, 10 pixels a step
    };
    for (const Rim& rim : {Rim{"the hero", 460, 10}, Rim{"the fox on the left", 20, 10},
                           Rim{"the fox on the right", 1060, -10}}) {
        for (int i = 0; i < 4; ++i) {
            const int x = rim.x + rim.step * i;
            EXPECT_GT(Brightness(picture, x, kRow), Brightness(picture, x + rim.step, kRow) + 8)
                << rim.whose << ": no darker step at x " << x + rim.step;
        }
    }
}

}  // namespace
}  // namespace game::testing
