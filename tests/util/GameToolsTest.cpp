/*
 * Checks the GameTools helpers: distinct random draws, powers with a range limit, integer
 * arithmetic whose results go to scripts, angles, Unix time, the machine's addresses, a stored
 * device id and vibration. Helpers that can fail return a result with ok(), value() and error(),
 * so the tests look at ok() before the value, or at the error text. Random draws are repeatable by
 * seed, and the tests lean on that: two generators made from one seed must give one sequence.
 * FullPoolDraw is the plain reference for the draw, and MapPrefs lets several runs share one
 * store.
 */
#include "util/GameTools.h"

#include <arpa/inet.h>
#include <gtest/gtest.h>
#include <sys/resource.h>

#include <algorithm>
#include <cmath>
#include <limits>
#include <map>
#include <numeric>
#include <set>

#include "engine/log/Log.h"

namespace {

// With three values the last entry is 2 and the first index is drawn from 0 up to but not
// including 2, so the result starts with 0 or 1. Over 200 seeds both starts have to turn up, while
// each draw still holds 0, 1 and 2 once.
TEST(GameToolsTest, RandomFunctionDrawsDistinctValuesAboveMinimum) {
    std::set<int> firsts;
    for (uint32_t seed = 0; seed < 200; ++seed) {
        engine::Random random(seed);
        auto drawn = GameTools::RandomFunction(3, 0, 3, random);
        ASSERT_TRUE(drawn.ok()) << drawn.error();
        std::vector<int> sorted = drawn.value();
        std::sort(sorted.begin(), sorted.end());
        EXPECT_EQ(sorted, (std::vector<int>{0, 1, 2}));
        EXPECT_NE(drawn.value()[0], 2) << "the top entry cannot be drawn first";
        firsts.insert(drawn.value()[0]);
    }
    EXPECT_EQ(firsts, (std::set<int>{0, 1}));

    engine::Random random(3);
    auto some = GameTools::RandomFunction(5, 4, 20, random);
    ASSERT_TRUE(some.ok());
    std::set<int> distinct(some.value().begin(), some.value().end());
    EXPECT_EQ(distinct.size(), 5u);
    EXPECT_GE(*distinct.begin(), 4);
    EXPECT_LT(*distinct.rbegin(), 20);

    // Separate generators are needed here, since a draw moves its generator on and a second draw
    // from the same one would differ.
    engine::Random a(9);
    engine::Random b(9);
    EXPECT_EQ(GameTools::RandomFunction(4, 0, 10, a).value(),
              GameTools::RandomFunction(4, 0, 10, b).value());
}

// The draw as a whole pool would make it: what the sparse pool must give, seed for seed.
std::vector<int> FullPoolDraw(int count, int minnum, int maxnum, engine::Random& random) {
    // Each draw takes an index from minnum up to but not including site, then moves the entry at
    // site into the hole, so no value comes twice. For FullPoolDraw(2, 3, 6): site 5 may pick
    // index 3, giving 3 and storing 5 there; site 4 leaves only index 3, giving 5. Entries below
    // minnum are built but not drawn.
    std::vector<int> pool(static_cast<size_t>(maxnum));
    std::iota(pool.begin(), pool.end(), 0);
    std::vector<int> result;
    for (int site = maxnum - 1; static_cast<int>(result.size()) < count; --site) {
        int id = random.RangeInt(minnum, site);
        result.push_back(pool[id]);
        pool[id] = pool[site];
    }
    return result;
}

long PeakRssKb() {
    // ru_maxrss is the peak of the process in kilobytes on Linux. It does not fall when memory is
    // freed, so a difference shows only growth beyond the highest earlier use.
    rusage usage{};
    getrusage(RUSAGE_SELF, &usage);
    return usage.ru_maxrss;
}

// One number from the whole int range once built a pool of 2^31 entries (8 GB, 15 s).
TEST(GameToolsTest, RandomFunctionCostsWhatItDrawsNotItsRangeAndKeepsItsResults) {
    for (uint32_t seed = 0; seed < 20; ++seed) {
        engine::Random a(seed);
        engine::Random b(seed);
        EXPECT_EQ(GameTools::RandomFunction(40, 3, 100, a).value(), FullPoolDraw(40, 3, 100, b));
    }
    engine::Random a(5);
    engine::Random b(5);
    // 97 values from 3 to 99 empty the range: the last step has site at 3, equal to minnum, and
    // must still give an entry.
    EXPECT_EQ(GameTools::RandomFunction(97, 3, 100, a).value(), FullPoolDraw(97, 3, 100, b))
        << "every value of the range";
    const long before = PeakRssKb();
    engine::Random random(1);
    auto one = GameTools::RandomFunction(1, 0, 2147483647, random);
    ASSERT_TRUE(one.ok()) << one.error();
    ASSERT_EQ(one.value().size(), 1u);
    EXPECT_GE(one.value()[0], 0);
    // 1000 draws from only 3647 values near the top of int, so indexes come up again and the moved
    // entries have to be remembered for the results to stay distinct.
    auto many = GameTools::RandomFunction(1000, 2147480000, 2147483647, random);
    ASSERT_TRUE(many.ok()) << many.error();
    EXPECT_EQ(std::set<int>(many.value().begin(), many.value().end()).size(), 1000u);
    EXPECT_GE(*std::min_element(many.value().begin(), many.value().end()), 2147480000);
    // 64 MB of growth at most, against the 8 GB that 2^31 four-byte entries would take.
    EXPECT_LT(PeakRssKb() - before, 64 * 1024);
}

TEST(GameToolsTest, RandomFunctionRejectsImpossibleDraws) {
    struct Case {
        int count, minnum, maxnum;
    };
    // In order: four from three values, one from an empty range, three from two values, a negative
    // minimum and a negative count. Drawing nothing from a valid range is allowed.
    for (Case c : {Case{4, 0, 3}, Case{1, 3, 3}, Case{3, 2, 4}, Case{1, -1, 3}, Case{-1, 0, 3}}) {
        auto drawn = GameTools::RandomFunction(c.count, c.minnum, c.maxnum);
        EXPECT_FALSE(drawn.ok()) << c.count << " " << c.minnum << " " << c.maxnum;
        EXPECT_EQ(drawn.error().rfind("RandomFunction: ", 0), 0u);
    }
    EXPECT_TRUE(GameTools::RandomFunction(0, 0, 1).ok());
}

TEST(GameToolsTest, PowMultipliesYMoreTimes) {
    // The result is x to the power y + 1, so pow(3, 2) is 3 * 3 * 3 = 27; a y of zero or less
    // leaves x as it is.
    EXPECT_EQ(GameTools::pow(3, 0).value(), 3);
    EXPECT_EQ(GameTools::pow(3, -2).value(), 3);
    EXPECT_EQ(GameTools::pow(3, 2).value(), 27);
    EXPECT_DOUBLE_EQ(GameTools::pow(1.5, 1).value(), 2.25);
    // 1e28 still fits the Decimal range, which ends near 7.9e28, and 1e29 does not. The limit
    // holds for the size of the result: (-10) to the power 30 is refused too.
    EXPECT_DOUBLE_EQ(GameTools::pow(10, 27).value(), 1e28);
    auto overflow = GameTools::pow(10, 28);
    EXPECT_FALSE(overflow.ok());
    EXPECT_NE(overflow.error().find("Decimal"), std::string::npos);
    EXPECT_FALSE(GameTools::pow(-10, 29).ok());
    // Huge exponents (once 2^31 multiplications, 3 s each) by squaring.
    const int huge = 2147483647;
    // A result too small for a double becomes 0 and is accepted; only one too large is an error.
    EXPECT_EQ(GameTools::pow(0.5, huge).value(), 0.0);
    EXPECT_EQ(GameTools::pow(1, huge).value(), 1.0);
    // The true exponent is y + 1 = 2^31, which no longer fits an int. Its evenness decides the
    // sign, so a wrapped count would show here and in the next line.
    EXPECT_EQ(GameTools::pow(-1, huge).value(), 1.0) << "-1 to the power 2^31";
    EXPECT_EQ(GameTools::pow(-1, huge - 1).value(), -1.0);
    EXPECT_FALSE(GameTools::pow(1.0000001, huge).ok()) << "about 1.7e93";
    EXPECT_DOUBLE_EQ(GameTools::pow(2, 93).value(), 0x1p94);
    EXPECT_DOUBLE_EQ(GameTools::pow(0.1, 4).value(), 0.1 * 0.1 * 0.1 * 0.1 * 0.1);
}

TEST(GameToolsTest, IntegerArithmeticForScripts) {
    // The quotient drops its fraction towards zero, -3.5 giving -3, and a zero divisor gives 0.
    // The lowest int64 divided by -1 needs its own care, as 2^63 does not fit an int64.
    EXPECT_EQ(GameTools::division(7, 2), 3.0f);
    EXPECT_EQ(GameTools::division(-7, 2), -3.0f);
    EXPECT_EQ(GameTools::division(5, 0), 0.0f);
    EXPECT_EQ(GameTools::division(std::numeric_limits<int64_t>::min(), -1), 9223372036854775808.0f);
    // The sum comes back as text because a double cannot hold every integer above 2^53; past the
    // int64 maximum it wraps round to the minimum.
    EXPECT_EQ(GameTools::addition(9007199254740993, 1), "9007199254740994");
    EXPECT_EQ(GameTools::addition(std::numeric_limits<int64_t>::max(), 1), "-9223372036854775808");
    EXPECT_TRUE(GameTools::compare(2, 1));
    EXPECT_FALSE(GameTools::compare(1, 1));
}

TEST(GameToolsTest, Angle360IsSignedFromMinus180To180) {
    // The angle is that of the first point seen from the second, with z left out: (3, 3) seen from
    // (2, 4) is (1, -1), so -45. Straight left gives 180 and not -180, and two equal points have
    // no direction, hence NaN.
    engine::Vector3 origin{0, 0, 0};
    EXPECT_FLOAT_EQ(GameTools::angle_360({0, -1, 0}, origin), -90.0f);
    EXPECT_EQ(GameTools::angle_360({-1, 0, 5}, origin), 180.0f);
    EXPECT_FLOAT_EQ(GameTools::angle_360({1, 0, 0}, origin), 0.0f);
    EXPECT_FLOAT_EQ(GameTools::angle_360({0, 1, 0}, origin), 90.0f);
    EXPECT_FLOAT_EQ(GameTools::angle_360({3, 3, 0}, {2, 4, 0}), -45.0f);
    EXPECT_TRUE(std::isnan(GameTools::angle_360(origin, origin)));
}

TEST(GameToolsTest, ConvertDateTimeIntGivesUnixSeconds) {
    auto instant =
        std::chrono::system_clock::from_time_t(1700000000) + std::chrono::milliseconds(999);
    EXPECT_EQ(GameTools::ConvertDateTimeInt(instant), 1700000000);
    std::time_t seconds = 1700000000;
    std::tm local{};
    // The tm form is read as local time, so the test builds it with localtime_r and holds in
    // whatever time zone it runs.
    localtime_r(&seconds, &local);
    EXPECT_EQ(GameTools::ConvertDateTimeInt(local), 1700000000);
}

TEST(GameToolsTest, GetIPGivesAnAddressOfThisMachine) {
    auto ip = GameTools::GetIP(ADDRESSFAM::IPv4);
    ASSERT_TRUE(ip.ok()) << ip.error();
    ASSERT_TRUE(ip.value().has_value());
    in_addr parsed{};
    EXPECT_EQ(inet_pton(AF_INET, ip.value()->c_str(), &parsed), 1) << *ip.value();

    auto ip6 = GameTools::GetIP(ADDRESSFAM::IPv6);
    ASSERT_TRUE(ip6.ok()) << ip6.error();
    // A machine may have no IPv6 address, so an absent or empty one passes.
    if (ip6.value() && !ip6.value()->empty()) {
        // A link-local address can carry its interface, as in fe80::1%eth0, which inet_pton does
        // not accept. Without a % find gives npos and substr keeps the whole text.
        std::string address = ip6.value()->substr(0, ip6.value()->find('%'));
        in6_addr parsed6{};
        EXPECT_EQ(inet_pton(AF_INET6, address.c_str(), &parsed6), 1) << *ip6.value();
    }
}

// Preferences that outlive a "run": each run gets its own object over the same storage.
class MapPrefs : public StringPrefs {
public:
    // Only a reference is kept, so the map must outlive each MapPrefs made over it.
    explicit MapPrefs(std::map<std::string, std::string>& storage) : storage_(storage) {}
    std::string GetString(const std::string& key, const std::string& fallback) override {
        auto found = storage_.find(key);
        // The fallback stands in for a missing key only; a stored empty text is returned as it is,
        // which the last case of the id test needs.
        return found == storage_.end() ? fallback : found->second;
    }
    void SetString(const std::string& key, const std::string& value) override {
        storage_[key] = value;
    }

private:
    std::map<std::string, std::string>& storage_;
};

TEST(GameToolsTest, GetUdidIsCreatedOnceAndKeptAcrossRestarts) {
    std::map<std::string, std::string> device;
    std::string first;
    {
        MapPrefs run(device);
        first = GameTools::GetUdid(run);
        EXPECT_EQ(GameTools::GetUdid(run), first);
    }
    ASSERT_EQ(first.size(), 32u);
    EXPECT_EQ(first.find_first_not_of("0123456789abcdef"), std::string::npos);
    EXPECT_EQ(device["udid"], first);
    {
        MapPrefs restarted(device);
        EXPECT_EQ(GameTools::GetUdid(restarted), first);
    }
    std::map<std::string, std::string> otherDevice{{"udid", ""}};
    MapPrefs other(otherDevice);
    EXPECT_NE(GameTools::GetUdid(other), first) << "an empty stored id is replaced";
    EXPECT_EQ(otherDevice["udid"].size(), 32u);
}

TEST(GameToolsTest, DesktopVibrationIsALogLine) {
    // The capture has to exist before the call whose line it counts.
    engine::CapturedLog log;
    GameTools::SetVibrator();
    EXPECT_EQ(log.Count("vibrate 10 ms"), 1u);
    EXPECT_FALSE(GameTools::IsBangs());
}

}  // namespace
