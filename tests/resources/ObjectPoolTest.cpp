/*
 * Checks a pool that hands objects back last in, first out, with optional actions on each get and
 * release. The tests push shared records with Release and take them out with Get, and the counters
 * inside the records show which actions ran. countInactive follows the objects waiting in the
 * pool, countAll is a total that the owner sets by hand, and countActive is the difference between
 * the two.
 */
#include "resources/ObjectPool.h"

#include "engine/log/Log.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace luagame {
namespace {

constexpr const char* kDoubleRelease =
    "Internal error. Trying to destroy object that is already released to pool.";

struct Record {
    std::string name;
    int gets = 0;
    int releases = 0;
};

// The actions take the record by reference, so the counts stay on the record and can be read after
// it has left the pool.
ObjectPool<Record> CountingPool() {
    return ObjectPool<Record>([](Record& r) { ++r.gets; }, [](Record& r) { ++r.releases; });
}

TEST(ObjectPoolTest, LastReleasedComesOutFirstWithActionsRun) {
    auto pool = CountingPool();
    auto a = std::make_shared<Record>(Record{"a"});
    auto b = std::make_shared<Record>(Record{"b"});
    auto c = std::make_shared<Record>(Record{"c"});
    pool.Release(a);
    pool.Release(b);
    pool.Release(c);
    EXPECT_EQ(pool.countInactive(), 3);

    std::vector<std::string> order;
    for (int i = 0; i < 3; ++i) {
        order.push_back(pool.Get()->name);
    }
    EXPECT_EQ(order, (std::vector<std::string>{"c", "b", "a"}));
    EXPECT_EQ(pool.countInactive(), 0);
    for (const auto& r : {a, b, c}) {
        EXPECT_EQ(r->gets, 1);
        EXPECT_EQ(r->releases, 1);
    }
}

TEST(ObjectPoolTest, WorksWithoutActions) {
    ObjectPool<Record> pool;
    auto a = std::make_shared<Record>();
    pool.Release(a);
    EXPECT_EQ(pool.Get(), a);
    EXPECT_EQ(a->gets, 0);
}

TEST(ObjectPoolTest, ReleasingTheTopObjectAgainIsLoggedButStillPushed) {
    engine::CapturedLog log;
    auto pool = CountingPool();
    auto a = std::make_shared<Record>();
    auto b = std::make_shared<Record>();

    pool.Release(a);
    EXPECT_EQ(log.Count(kDoubleRelease), 0u);
    pool.Release(a);
    EXPECT_TRUE(log.Contains(engine::LogLevel::Error, kDoubleRelease));
    EXPECT_EQ(pool.countInactive(), 2);
    EXPECT_EQ(a->releases, 2);

    // Only the top of the stack is checked: a release with another in between slips by.
    pool.Release(b);
    pool.Release(a);
    EXPECT_EQ(log.Count(kDoubleRelease), 1u);
}

TEST(ObjectPoolTest, CountsFollowTheOwnersTotal) {
    ObjectPool<Record> pool;
    pool.countAll = 2;
    EXPECT_EQ(pool.countActive(), 2);
    pool.Release(std::make_shared<Record>());
    EXPECT_EQ(pool.countActive(), 1);
    pool.Release(std::make_shared<Record>());
    pool.Release(std::make_shared<Record>());
    EXPECT_EQ(pool.countAll, 2);
    EXPECT_EQ(pool.countInactive(), 3);
    // 2 - 3: the difference is not clamped, so releasing more objects than countAll holds makes it
    // negative. One Get then brings it back to 2 - 2 = 0.
    EXPECT_EQ(pool.countActive(), -1);
    pool.Get();
    EXPECT_EQ(pool.countActive(), 0);
}

TEST(ObjectPoolTest, GetOnAnEmptyPoolIsAnErrorAndRunsNoAction) {
    int gets = 0;
    ObjectPool<Record> pool([&gets](Record&) { ++gets; });
    EXPECT_THROW(pool.Get(), std::out_of_range);
    pool.Release(std::make_shared<Record>());
    pool.Get();
    EXPECT_THROW(pool.Get(), std::out_of_range);
    // Three Gets but one action: an empty pool throws before the action can run.
    EXPECT_EQ(gets, 1);
}

}  // namespace
}  // namespace luagame
