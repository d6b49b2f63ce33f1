/*
 * Checks the parser that turns a wave's text into spawn entries, and the lookups from a template
 * number to its monsters and its spawn distance. In the text, commas part the entries and bars
 * part the numbers within one: the first number picks the template, the second is the delay. A bad
 * entry costs only itself: it adds a message to errors while its neighbours still reach entries.
 * The tests call plain functions, so they build no combat scene.
 */
#include "combat/monsters/WaveString.h"

#include <gtest/gtest.h>

namespace combat {
namespace {

TEST(WaveStringTest, GoodEntriesKeepTheirNumbers) {
    // Spaces around an entry are tolerated: ' 3|0 ' still gives template 3.
    WaveParse p = ParseWaveString("1|0,14.9|2.5|7, 3|0 ");
    ASSERT_EQ(p.entries.size(), 3u);
    EXPECT_TRUE(p.errors.empty());
    EXPECT_EQ(p.entries[0].TemplateNumber(), 1);
    EXPECT_EQ(p.entries[0].Delay(), 0);
    EXPECT_EQ(p.entries[1].TemplateNumber(), 14);  // the whole part
    EXPECT_EQ(p.entries[1].Delay(), 2.5f);
    EXPECT_EQ(p.entries[1].values.size(), 3u);  // further numbers are kept, unused
    EXPECT_EQ(p.entries[2].TemplateNumber(), 3);
}

TEST(WaveStringTest, BadEntriesAreRefusedByNameAndTheRestKept) {
    struct Case {
        const char* wave;
        size_t kept;
        const char* error;  // a fragment of the one error
    } cases[] = {
        {"16|0,1|0", 1, "wave entry 1 '16|0': template number outside 1 to 15"},
        {"1|0,0|1", 1, "wave entry 2 '0|1': template number outside 1 to 15"},
        {"1|0,0.5|1", 1, "template number outside"},
        {"1|0,-1|1", 1, "template number outside"},
        {"2,1|0", 1, "wave entry 1 '2': needs a template number and a delay"},
        {"1|0,fox|2", 1, "wave entry 2 'fox|2': 'fox' is not a number"},
        {"1|x,2|1", 1, "'x' is not a number"},
        {"1|0,,2|1", 2, "wave entry 2 '': '' is not a number"},
        {"1|0,1|inf", 1, "'inf' is not a number"},
        {"1|0,1|0x10", 1, "is not a number"},
        {"1|0,1e308|1", 1, "wave entry 2 '1e308|1': '1e308' is out of range (numbers from -3.4e38"},
        {"1|0,1|1e39", 1, "'1e39' is out of range (numbers from -3.4e38 to 3.4e38)"},
        {"1|0,1|-1e39", 1, "'-1e39' is out of range (numbers from"},
        {"1|0,1|1e99999", 1, "'1e99999' is out of range (numbers from"},
        {"1|0,1|1e-50", 1, "'1e-50' is out of range (nearer zero than 1.4e-45"},
        {"1|0,1|1e-99999", 1, "'1e-99999' is out of range (nearer zero"},
        {"1|0,1|1e", 1, "'1e' is not a number"},
        {"1|0,1|1-e5", 1, "'1-e5' is not a number"},
        {"1|0,1||2", 1, "'' is not a number"},
        {"1,5|0", 1, "needs a template number"},
    };
    for (const Case& c : cases) {
        WaveParse p = ParseWaveString(c.wave);
        EXPECT_EQ(p.entries.size(), c.kept) << c.wave;
        // A hard stop, because the next line reads errors[0]. It ends the whole test, so the cases
        // after a failing one do not run.
        ASSERT_EQ(p.errors.size(), 1u) << c.wave;
        EXPECT_NE(p.errors[0].find(c.error), std::string::npos) << c.wave << ": " << p.errors[0];
    }
}

TEST(WaveStringTest, EmptyWaveIsOneBadEntryAndLongGarbageIsCut) {
    WaveParse empty = ParseWaveString("");
    EXPECT_TRUE(empty.entries.empty());
    EXPECT_EQ(empty.errors.size(), 1u);

    // Messages quote the bad entry, so without a cut all 5000 characters would end up in this one.
    WaveParse garbage = ParseWaveString(std::string(5000, 'z'));
    ASSERT_EQ(garbage.errors.size(), 1u);
    EXPECT_LT(garbage.errors[0].size(), 200u);
}

// The kinds stand in spawn order and the distance places the first of them: template 14 on the
// right gives x 18, 23 and 28, template 1 on the left -23 and -28.
TEST(WaveStringTest, TemplatesMatchTheirTable) {
    EXPECT_EQ(TemplateKinds(1), (std::vector<int>{1, 1}));
    EXPECT_EQ(TemplateKinds(5).size(), 6u);
    EXPECT_EQ(TemplateKinds(14), (std::vector<int>{1, 2, 3}));
    EXPECT_EQ(TemplateKinds(15), (std::vector<int>{1, 1, 2, 3}));
    EXPECT_TRUE(TemplateKinds(0).empty());
    EXPECT_TRUE(TemplateKinds(16).empty());
    EXPECT_EQ(SpawnDistance(1), 23);
    EXPECT_EQ(SpawnDistance(3), 23);
    EXPECT_EQ(SpawnDistance(4), 18);
    EXPECT_EQ(SpawnDistance(15), 18);
    EXPECT_EQ(TemplateStrings().size(), 15u);
}

}  // namespace
}  // namespace combat
