/*
 * Checks how managers are found by name, how notifications reach commands and views, and how the
 * timer, object pool and download managers behave. Each test builds its own engine and scene, so
 * no registry or manager carries over between tests. Timers advance by running engine frames,
 * while downloads go through functions supplied by the test, one kind answering on a worker thread
 * and the other through a callback.
 */
#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <thread>

#include "engine/log/Log.h"
#include "engine/loop/Engine.h"
#include "luahost/managers/ObjectPoolManager.h"
#include "luahost/managers/ThreadManager.h"
#include "luahost/managers/TimerManager.h"
#include "luahost/registry/ManagerRegistry.h"

namespace luahost {
namespace {

struct Dummy : engine::Component {
    const char* TypeName() const override { return "Dummy"; }
};

// Supplies only its type name; the cached lookup under test is inherited.
struct Client : RegistryClient {
    const char* TypeName() const override { return "Client"; }
};

// Keeps each message as "name=body", so one string comparison checks both parts.
struct Listener : NotificationReceiver {
    std::vector<std::string> heard;
    void OnMessage(const Notification& m) override { heard.push_back(m.name + "=" + m.BodyText()); }
};

TEST(RegistryTest, ManagersAreComponentsOfGameManagerAndCachedByName) {
    engine::Engine engine;
    // Created before the registry is asked for, so the registry attaches to this object instead of
    // making its own.
    engine::GameObject& host = engine.scene().CreateGameObject("GameManager");
    ManagerRegistry& registry = ManagerRegistry::Of(engine.scene());
    EXPECT_EQ(&registry.gameObject(), &host);
    // The string is the key and need not match the type: a Dummy is stored under "LuaManager".
    Dummy& dummy = registry.AddManager<Dummy>("LuaManager");
    EXPECT_EQ(dummy.gameObject().name(), "GameManager");
    EXPECT_EQ(registry.GetManager<Dummy>("LuaManager"), &dummy);
    EXPECT_EQ(registry.GetManager("NetworkManager"), nullptr);

    Client& client = engine.scene().CreateGameObject("Other").AddComponent<Client>();
    // This lookup has to come before the manager is destroyed, so that the client has something
    // cached to go stale.
    EXPECT_EQ(client.CachedManager<Dummy>("LuaManager"), &dummy);
    EXPECT_EQ(client.CachedManager<Dummy>("SoundManager"), nullptr);
    engine.scene().DestroyImmediate(dummy);
    EXPECT_EQ(client.CachedManager<Dummy>("LuaManager"),
              nullptr);  // the cache holds no stale pointer
}

TEST(RegistryTest, MissingHostObjectIsCreatedWithAWarning) {
    engine::Engine engine;
    // Capturing starts before the registry is first asked for, because that call creates the
    // object and logs the warning.
    engine::CapturedLog log;
    ManagerRegistry& registry = ManagerRegistry::Of(engine.scene());
    EXPECT_EQ(registry.gameObject().name(), "GameManager");
    EXPECT_TRUE(log.Contains(engine::LogLevel::Warning, "GameManager"));
    // Asking again returns the same registry and does not add a second one.
    EXPECT_EQ(&ManagerRegistry::Of(engine.scene()), &registry);
}

TEST(RegistryTest, NotificationsRunCommandThenReachListeningViews) {
    engine::Engine engine;
    ManagerRegistry& registry = ManagerRegistry::Of(engine.scene());
    std::vector<std::string> order;
    registry.RegisterCommand("StartUp",
                             [&](const Notification& m) { order.push_back("command:" + m.name); });
    Listener a, b;
    registry.RegisterView(a, {"UpdateMessage"});
    registry.RegisterView(b, {"Other"});
    // "StartUp" has a command but no view, and "UpdateMessage" a view but no command, so each
    // route is checked on its own.
    registry.SendNotification("StartUp");
    registry.SendNotification("UpdateMessage", std::string("Unpacking: 1/3"));
    EXPECT_EQ(order, (std::vector<std::string>{"command:StartUp"}));
    EXPECT_EQ(a.heard, (std::vector<std::string>{"UpdateMessage=Unpacking: 1/3"}));
    EXPECT_TRUE(b.heard.empty());
    registry.RemoveView(a);
    registry.SendNotification("UpdateMessage", std::string("x"));
    EXPECT_EQ(a.heard.size(), 1u);
}

TEST(RegistryTest, TimerTicksEveryIntervalUntilStopped) {
    engine::Engine engine;  // 1/60 s frames
    auto& timers = engine.scene().CreateGameObject("T").AddComponent<TimerManager>(0.5f);
    int ticks = 0;
    auto id = timers.AddTimerEvent([&] { ++ticks; });
    // Sixty frames of 1/60 s make two intervals of 0.5 s; the extra frame keeps rounding from
    // leaving the second tick just short.
    engine.Run(61);  // just over one second
    EXPECT_EQ(ticks, 2);
    timers.StopTimerEvent(id);
    engine.Run(60);
    EXPECT_EQ(ticks, 2);
    // Thirty frames are one interval, so one tick is added. Making up for the stopped second would
    // have given two more.
    timers.ResumeTimerEvent(id);
    engine.Run(30);
    EXPECT_EQ(ticks, 3);
}

TEST(RegistryTest, ObjectPoolReusesAndDetectsDoubleRelease) {
    engine::Engine engine;
    auto& pools = engine.scene().CreateGameObject("P").AddComponent<ObjectPoolManager>();
    int made = 0;
    // The first number is how many objects are built at once: made is 1 before any Get.
    pools.CreatePool("fx", 1, 2, [&] {
        ++made;
        return &engine.scene().CreateGameObject("fx" + std::to_string(made));
    });
    EXPECT_EQ(made, 1);
    engine::GameObject* a = pools.Get("fx");
    ASSERT_NE(a, nullptr);
    EXPECT_TRUE(a->activeSelf());
    // The pool's only object is already out, so this call has to run the factory again.
    engine::GameObject* b = pools.Get("fx");
    EXPECT_EQ(made, 2);
    pools.Release("fx", *a);
    EXPECT_FALSE(a->activeSelf());
    // Capturing starts after the first release, so the message can only come from the second one.
    engine::CapturedLog log;
    pools.Release("fx", *a);
    EXPECT_TRUE(log.Contains("already released to pool"));
    EXPECT_EQ(pools.Get("fx"), a);  // last in, first out
    EXPECT_EQ(pools.Get("nope"), nullptr);
    (void)b;
}

TEST(RegistryTest, ThreadManagerDownloadsOnWorkerAndReports) {
    engine::Engine engine;
    std::thread::id main_thread = std::this_thread::get_id();
    // Atomic because the worker thread writes it while the test thread reads it.
    std::atomic<bool> on_worker{false};
    auto& threads = engine.scene().CreateGameObject("W").AddComponent<ThreadManager>(
        [&](const std::string& url, const std::string&) {
            on_worker = std::this_thread::get_id() != main_thread;
            // Only the address "ok" succeeds; any other gives a failed outcome with "404" as its
            // error.
            return ThreadManager::DownloadOutcome{url == "ok", url == "ok" ? "" : "404"};
        });
    std::mutex m;
    std::vector<NotiData> done;
    // The callback may run on the worker thread, so the list is touched only under the mutex.
    auto record = [&](const NotiData& d) {
        std::lock_guard lock(m);
        done.push_back(d);
    };
    // The first parameter is the address and the second the target path; the report carries the
    // path back in evParam.
    threads.AddEvent({"UpdateDownload", {"ok", "/tmp/a"}}, record);
    threads.AddEvent({"UpdateDownload", {"bad", "/tmp/b"}}, record);
    engine::CapturedLog log;
    // Refused at once with an error in the log, so record is never called for it and the final
    // count stays 2.
    threads.AddEvent({"Unknown", {}}, record);
    EXPECT_TRUE(log.Contains(engine::LogLevel::Error, "unknown event"));
    // Waits at most about a second, 200 rounds of 5 ms. The lock is released before each sleep, or
    // the worker could not add its result.
    for (int i = 0; i < 200; ++i) {
        {
            std::lock_guard lock(m);
            if (done.size() == 2) {
                break;
            }
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
    }
    std::lock_guard lock(m);
    ASSERT_EQ(done.size(), 2u);
    EXPECT_TRUE(on_worker);
    // Results arrive in the order the events were added, which is why the first entry is the one
    // that succeeded.
    EXPECT_EQ(done[0].evName, "UpdateDownload");
    EXPECT_EQ(done[0].evParam, "/tmp/a");
    EXPECT_TRUE(done[0].ok);
    EXPECT_FALSE(done[1].ok);
    EXPECT_EQ(done[1].error, "404");
}

TEST(RegistryTest, ThreadManagerWithLaterDownloaderRunsEventsOneAfterAnother) {
    engine::Engine engine;
    // Downloads end when the test says so; "now" ends at once, inside the start.
    std::vector<std::pair<std::string, std::function<void(ThreadManager::DownloadOutcome)>>> flying;
    auto& threads = engine.scene().CreateGameObject("W").AddComponent<ThreadManager>(
        ThreadManager::LaterDownloader(
            [&](const std::string& url, const std::string&,
                std::function<void(ThreadManager::DownloadOutcome)> done) {
                if (url == "now") {
                    done({true, ""});
                } else {
                    // The callback is kept so that the test can end this download whenever it
                    // likes.
                    flying.emplace_back(url, std::move(done));
                }
            }));
    std::vector<std::string> done;
    auto record = [&](const NotiData& d) {
        // Packs path and outcome into one string: a success gives "/f/now+", a failure "/f/a-HTTP
        // 404".
        done.push_back(d.evParam + (d.ok ? "+" : "-" + d.error));
    };
    threads.AddEvent({"UpdateDownload", {"a", "/f/a"}}, record);
    threads.AddEvent({"UpdateDownload", {"now", "/f/now"}}, record);
    threads.AddEvent({"UpdateDownload", {"b", "/f/b"}}, record);
    ASSERT_EQ(flying.size(), 1u);  // the next starts only when the one before is over
    EXPECT_EQ(flying[0].first, "a");
    // A failed download does not hold up the queue. Inside this one call "a" is reported, "now"
    // starts and ends, and "b" starts.
    flying[0].second({false, "HTTP 404"});
    // "now" ended inside the start, and "b" was started after it.
    ASSERT_EQ(flying.size(), 2u);
    EXPECT_EQ(flying[1].first, "b");
    EXPECT_EQ(done, (std::vector<std::string>{"/f/a-HTTP 404", "/f/now+"}));
    // A download that ends after the shutdown reports nothing, and later events are dropped.
    threads.Shutdown();
    threads.AddEvent({"UpdateDownload", {"c", "/f/c"}}, record);
    // "b" was still under way at the shutdown, so its late answer must not reach record; flying
    // staying at 2 shows that "c" was never started.
    flying[1].second({true, ""});
    EXPECT_EQ(done.size(), 2u);
    EXPECT_EQ(flying.size(), 2u);
}

}  // namespace
}  // namespace luahost
