// What the autoplay taps among the labelled buttons a screen shows.

#include <gtest/gtest.h>

#include "combat/AutoplayPanels.h"

namespace combat::testing {
namespace {

TEST(AutoplayPanelsTest, ChoosesAsACarefulPlayerWould) {
    struct Case {
        std::vector<std::string> labels;
        int pick;  // -1: nothing to tap
    };
    const std::vector<Case> cases = {
        {{"Play", "Settings", "Leaderboard"}, 0},
        {{"Settings", "Leaderboard", "Play"}, 2},
        {{"Fight!"}, 0},
        {{"Revive (video)", "Restart"}, 0},
        {{"Restart"}, 0},
        {{"Resume", "Settings", "Restart"}, 0},
        {{"Attack +10%", "HP +15%", "Telepathy"}, 1},
        {{"Gempower", "Shield", "Serum"}, 1},
        {{"More strength: attack +30%", "A rest: heal 80%", "A bigger weapon: the axe"}, 1},
        {{"Take the axe"}, 0},
        {{"ON", "OFF", "Close"}, -1},
        {{}, -1},
    };
    for (const Case& c : cases) {
        std::vector<AutoplayPanels::Shown> shown;
        for (const std::string& label : c.labels) {
            shown.push_back({label, {}});
        }
        EXPECT_EQ(AutoplayPanels::Choose(shown, 7), c.pick)
            << (c.labels.empty() ? "(none)" : c.labels.front());
    }
}

TEST(AutoplayPanelsTest, AmongEqualOffersTheDrawDecides) {
    std::vector<AutoplayPanels::Shown> shown = {{"Extra attack", {}}, {"Telepathy", {}}};
    EXPECT_EQ(AutoplayPanels::Choose(shown, 0), 0);
    EXPECT_EQ(AutoplayPanels::Choose(shown, 1), 1);
}

}  // namespace
}  // namespace combat::testing
