// What the autoplay taps among the labelled buttons a screen shows.

#include <gtest/gtest.h>

#include "combat/AutoplayPanels.h"

namespace combat::testing {
namespace {

// Checks which button AutoplayPanels::Choose picks from the labels on a screen. Showing() wraps
// plain labels as shown buttons, a Mind carries health and the skills already taken, and a draw
// settles ties between equal offers. The result is an index into the labels in the order given, or
// -1 when nothing should be tapped. No Lua state or scene is involved: the choice is tested as a
// plain function of its arguments.
std::vector<AutoplayPanels::Shown> Showing(const std::vector<std::string>& labels) {
    std::vector<AutoplayPanels::Shown> shown;
    for (const std::string& label : labels) {
        shown.push_back({label, {}});
    }
    return shown;
}

TEST(AutoplayPanelsTest, ChoosesAsACarefulPlayerWould) {
    const std::vector<std::string> answers = {"More strength: attack +30%", "A rest: heal 80%",
                                              "A bigger weapon: the axe", "Toughness: max HP +30%"};
    // The defaults stand for a player at full health with no skills, so a case spells out only
    // what differs.
    struct Case {
        const char* why;
        std::vector<std::string> labels;
        int pick;  // -1: nothing to tap
        float health = 1;
        std::vector<std::string> taken = {};
    };
    // Pairs of cases change one thing at a time: the four answers give 0, the attack, at health 1
    // and 1, the rest, at 0.4.
    const std::vector<Case> cases = {
        {"Play at the menu", {"Play", "Settings", "Leaderboard"}, 0},
        {"Play wherever it is", {"Settings", "Leaderboard", "Play"}, 2},
        {"the card choice", {"Fight!"}, 0},
        {"the video revives", {"Revive (video)", "Restart"}, 0},
        {"restart without a video", {"Restart"}, 0},
        {"resume from the pause", {"Resume", "Settings", "Restart"}, 0},
        {"a skill that strikes", {"Attack +10%", "HP +15%", "Telepathy"}, 2},
        {"strikes before guards", {"Gempower", "Shield", "Serum"}, 0},
        {"a new guard before a strike he has",
         {"Telepathy", "Shield", "Attack +30%"},
         1,
         1,
         {"Telepathy"}},
        {"a stronger attack before more HP", {"HP +15%", "Lucky heal", "Extra attack"}, 2},
        {"more HP before a strike he has", {"Thor's hammer", "HP +30%"}, 1, 1, {"Thor's hammer"}},
        {"a guard again (it stacks) before a strike he has",
         {"Telepathy", "Serum"},
         1,
         1,
         {"Telepathy", "Serum"}},
        {"hurt: a guard first", {"Gempower", "Shield", "Serum"}, 2, 0.3f},
        {"hurt: heal rather than grow", {"Attack +10%", "HP +15%", "Telepathy"}, 1, 0.3f},
        {"the answer, healthy: attack", answers, 0},
        {"the answer, hurt: a rest", answers, 1, 0.4f},
        {"the gift", {"Take the axe"}, 0},
        {"settings are left alone", {"ON", "OFF", "Close"}, -1},
        {"the way to the menu is left alone", {"Main menu", "Retry"}, -1},
        {"the game over: a restart, not the menu", {"Restart", "Main menu"}, 0},
        {"nothing shown", {}, -1},
    };
    for (const Case& c : cases) {
        // Built afresh for each case, so no health or taken skill carries over to the next.
        const AutoplayPanels::Mind mind{c.health, c.taken};
        // The draw stays at 7 throughout, so it cannot explain a difference between two cases.
        EXPECT_EQ(AutoplayPanels::Choose(Showing(c.labels), 7, mind), c.pick) << c.why;
    }
}

TEST(AutoplayPanelsTest, AmongEqualOffersTheDrawDecides) {
    // Two labels of equal rank: draw 0 picks index 0 and draw 1 picks index 1, here with the mind
    // left at its default.
    const auto shown = Showing({"Take", "Keep going"});
    EXPECT_EQ(AutoplayPanels::Choose(shown, 0), 0);
    EXPECT_EQ(AutoplayPanels::Choose(shown, 1), 1);
}

}  // namespace
}  // namespace combat::testing
