// What the autoplay taps among the labelled buttons a screen shows, by the words of the
// demo content's play guide, and how a guide is read.

#include <gtest/gtest.h>

#include <string>

#include "autoplay/AutoplayPanels.h"
#include "autoplay/PlayWords.h"
#include "support/ContentScripts.h"

namespace autoplay::testing {
namespace {

using State = testsupport::ContentState;

// Feeds lists of button labels to AutoplayPanels::Choose and checks the index it picks, with the
// words taken from a Lua guide. Scripts() runs a chunk in a content state, ReadPlayWords turns the
// guide found there into PlayWords, and Choose ranks the labels by those words, the player's
// health and the skills already taken. Most picks use the demo's own guide through Demo(); other
// tests alter the guide in Lua before reading it, to show that the words come from the content and
// that a broken guide is reported by field.
State Scripts(const std::string& chunk) {
    return testsupport::RunContentScripts(chunk);
}

// The demo's guide, as the game's scripts load it.
const PlayWords& Demo() {
    // Read once and shared by the tests, since loading the scripts is repeated work and the words
    // are constant. The Lua state is gone when the lambda returns, so the words must not depend on
    // it.
    static const PlayWords words = [] {
        State L = Scripts(R"(require "Logic/PlayGuide")");
        engine::Outcome<PlayWords> read = ReadPlayWords(L.get());
        EXPECT_TRUE(read) << read.error();
        // A failed read is recorded by the EXPECT and gives empty words: a fatal ASSERT cannot be
        // used in a function that returns a value.
        return read ? read.value() : PlayWords{};
    }();
    return words;
}

// Keeps the order of the labels, so the index Choose returns is the index in the list given here.
// The second field of each entry stays empty.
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
    // A case that names neither health nor taken skills describes a player at full health who has
    // none.
    struct Case {
        const char* why;
        std::vector<std::string> labels;
        int pick;  // -1: nothing to tap
        float health = 1;
        std::vector<std::string> taken = {};
    };
    // The same labels appear with different minds on purpose. {"Gempower", "Shield", "Serum"}
    // gives 0, the strike, at health 1, but 2, the serum, at 0.3.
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
        const AutoplayPanels::Mind mind{c.health, c.taken};
        // The draw is fixed at 7 for the whole table, so a difference between cases comes from
        // labels, health or taken skills.
        EXPECT_EQ(AutoplayPanels::Choose(Showing(c.labels), 7, mind, Demo()), c.pick) << c.why;
    }
}

// Neither offer outranks the other, so the draw alone moves the pick: 0 takes the first, 1 the
// second.
TEST(AutoplayPanelsTest, AmongEqualOffersTheDrawDecides) {
    const auto shown = Showing({"Take", "Keep going"});
    EXPECT_EQ(AutoplayPanels::Choose(shown, 0, {}, Demo()), 0);
    EXPECT_EQ(AutoplayPanels::Choose(shown, 1, {}, Demo()), 1);
}

TEST(AutoplayPanelsTest, TheWordsAreTheGuidesAndTheSkillTablesLabels) {
    // Relabelled content: a player goes by what the screen says now.
    State L = Scripts(R"(
        require "Logic/Skills"
        Skills.Table[8].label = "Mind blast"
        require "Logic/PlayGuide"
        PlayGuide.Onward = {"Go on"}
        PlayGuide.LeaveAlone = {"Quit"}
    )");
    // Read only after the chunk has changed both tables; the new label of skill 8 was set before
    // the guide was loaded.
    engine::Outcome<PlayWords> read = ReadPlayWords(L.get());
    ASSERT_TRUE(read) << read.error();
    const PlayWords& words = read.value();
    EXPECT_EQ(AutoplayPanels::Choose(Showing({"Quit", "Go on"}), 0, {}, words), 1);
    EXPECT_EQ(AutoplayPanels::Choose(Showing({"Quit"}), 0, {}, words), -1);
    // "Mind blast" now ranks as a strike and beats the attack bonus, as "Telepathy" does in the
    // demo's words.
    EXPECT_EQ(AutoplayPanels::Choose(Showing({"Attack +10%", "Mind blast"}), 0, {}, words), 1);
    EXPECT_EQ(AutoplayPanels::Choose(Showing({"Play", "Quit"}), 0, {}, words), 0)
        << "no longer a word that leads on: an offer like any other";
}

TEST(AutoplayPanelsTest, AMissingOrBadGuideIsNamed) {
    const std::string good = R"(require "Logic/PlayGuide" )";
    struct Case {
        std::string chunk;
        const char* named;
    };
    // Each chunk built on `good` loads a valid guide and then spoils one field, so the message can
    // only be about that field. Lua lists count from 1, so the 4 in {'Serum', 4} is reported as
    // Guards[2]; a number is refused although Lua could convert it to text.
    const Case cases[] = {
        {"", "no table PlayGuide"},
        {"PlayGuide = 3", "no table PlayGuide"},
        {good + "PlayGuide.Onward = nil", "PlayGuide.Onward is not a list of texts"},
        {good + "PlayGuide.Strikes = {}", "PlayGuide.Strikes is empty"},
        {good + "PlayGuide.Guards = {'Serum', 4}", "PlayGuide.Guards[2] is not a text"},
        {good + "PlayGuide.Revive = ''", "PlayGuide.Revive is not a text"},
    };
    for (const Case& c : cases) {
        State L = Scripts(c.chunk);
        engine::Outcome<PlayWords> read = ReadPlayWords(L.get());
        ASSERT_FALSE(read) << c.chunk;
        EXPECT_NE(read.error().find(c.named), std::string::npos) << read.error();
        // Checked after a failure, where an early return could leave values behind on the stack.
        EXPECT_EQ(lua_gettop(L.get()), 0) << "the stack is left as it was";
    }
    // Without a state the reader answers with a failed outcome.
    EXPECT_FALSE(ReadPlayWords(nullptr));
}

}  // namespace
}  // namespace autoplay::testing
