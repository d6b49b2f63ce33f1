/*
 * Checks the bundle manifest both as a JSON document and as a dependency graph. One small graph
 * with a cycle feeds the tests of the round trip and of the dependency walk, while the error test
 * hands broken texts straight to the parser. Parse returns a result that is tested with ok()
 * before its value is read, and a failed one carries a message to match.
 */
#include <gtest/gtest.h>

#include "engine/bundle/BundleManifest.h"

namespace engine {
namespace {

Hash128 HashOf(char digit) {
    return *Hash128::FromHex(std::string(32, digit));
}

BundleManifest Chain() {
    // ui -> (common, fonts), common -> base, fonts -> base, base -> ui (a cycle)
    BundleManifest m;
    // Names its dependencies before they are added, so Add has to accept forward references.
    m.Add({"ui/main.unity3d", {"common.unity3d", "fonts.unity3d"}, HashOf('1')});
    m.Add({"common.unity3d", {"base.unity3d"}, HashOf('2')});
    m.Add({"fonts.unity3d", {"base.unity3d"}, HashOf('3')});
    m.Add({"base.unity3d", {"ui/main.unity3d"}, HashOf('4')});
    m.Add({"solo.unity3d", {}, HashOf('a')});
    return m;
}

TEST(BundleManifestTest, JsonRoundTripKeepsOrderDependenciesAndHashes) {
    BundleManifest m = Chain();
    auto parsed = BundleManifest::Parse(m.ToJson());
    ASSERT_TRUE(parsed.ok()) << parsed.error();
    EXPECT_EQ(parsed.value().GetAllAssetBundles(), m.GetAllAssetBundles());
    EXPECT_EQ(parsed.value().GetDirectDependencies("ui/main.unity3d"),
              (std::vector<std::string>{"common.unity3d", "fonts.unity3d"}));
    EXPECT_EQ(parsed.value().GetAssetBundleHash("solo.unity3d")->ToHex(), std::string(32, 'a'));
    // Comparing the whole text also covers the entries and hashes that the checks above do not
    // look at.
    EXPECT_EQ(parsed.value().ToJson(), m.ToJson());
}

TEST(BundleManifestTest, AllDependenciesAreTransitiveOnceEachDeepestFirstAndCycleSafe) {
    BundleManifest m = Chain();
    // The walk goes ui, common, base. base leads back to the start, which is left out, so base is
    // listed first and then common. fonts finds base already listed and follows.
    EXPECT_EQ(m.GetAllDependencies("ui/main.unity3d"),
              (std::vector<std::string>{"base.unity3d", "common.unity3d", "fonts.unity3d"}));
    EXPECT_EQ(m.GetAllDependencies("base.unity3d"),
              (std::vector<std::string>{"common.unity3d", "fonts.unity3d", "ui/main.unity3d"}));
    EXPECT_TRUE(m.GetAllDependencies("solo.unity3d").empty());
    EXPECT_TRUE(m.GetAllDependencies("unknown.unity3d").empty());
}

TEST(BundleManifestTest, BadManifestsAreClearErrors) {
    const std::string hash(32, 'f');
    struct Case {
        std::string json;
        std::string expected;
    };
    // The last two cases use a valid hash, so only the unlisted or repeated path can make them
    // fail.
    std::vector<Case> cases = {
        {"{\"bundles\": [", "not valid JSON"},
        {"", "not valid JSON"},
        {"[]", "no \"bundles\" array"},
        {"{\"bundles\": {}}", "no \"bundles\" array"},
        {"{\"bundles\": [{\"hash\": \"" + hash + "\"}]}", "no \"path\""},
        {"{\"bundles\": [{\"path\": \"a.unity3d\"}]}", "no \"hash\""},
        {"{\"bundles\": [{\"path\": \"a.unity3d\", \"hash\": \"xyz\"}]}", "32 hexadecimal"},
        {"{\"bundles\": [{\"path\": \"a.unity3d\", \"hash\": \"" + hash +
             "\", \"dependencies\": [\"b.unity3d\"]}]}",
         "unlisted bundle b.unity3d"},
        {"{\"bundles\": [{\"path\": \"a.unity3d\", \"hash\": \"" + hash +
             "\"}, {\"path\": \"a.unity3d\", \"hash\": \"" + hash + "\"}]}",
         "listed twice"},
    };
    for (const auto& c : cases) {
        auto parsed = BundleManifest::Parse(c.json);
        ASSERT_FALSE(parsed.ok()) << c.json;
        EXPECT_NE(parsed.error().find(c.expected), std::string::npos)
            << c.json << " -> " << parsed.error();
    }
}

}  // namespace
}  // namespace engine
