#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

#include "engine/log/Log.h"
#include "engine/loop/Engine.h"

namespace engine {
namespace {

struct Runner : Component {
    const char* TypeName() const override { return "Runner"; }
};

Task Steps(std::vector<int>& out) {
    out.push_back(1);
    co_await NextFrame{};
    out.push_back(2);
    co_await WaitSeconds{0.1f};
    out.push_back(3);
}

TEST(TaskTest, RunsToFirstWaitThenOncePerFrameAndSeconds) {
    Engine engine;
    auto& r = engine.scene().CreateGameObject("R").AddComponent<Runner>();
    std::vector<int> out;
    r.StartTask(Steps(out));
    EXPECT_EQ(out, (std::vector<int>{1}));
    engine.Frame();
    EXPECT_EQ(out, (std::vector<int>{1, 2}));
    engine.Run(5);  // 5/60 s < 0.1 s
    EXPECT_EQ(out.size(), 2u);
    engine.Run(2);
    EXPECT_EQ(out, (std::vector<int>{1, 2, 3}));
    EXPECT_EQ(engine.tasks().Count(), 0u);
}

Task WaitThen(float seconds, std::vector<float>& out) {
    co_await WaitSeconds{seconds};
    out.push_back(seconds);
}

// A NaN wait among timed ones: it ends at the next frame, logged, and the waits queued
// with it still come due in their turn (a NaN deadline in the heap stalled them all).
TEST(TaskTest, ANanWaitEndsAtTheNextFrameAndOthersStillComeDue) {
    Engine engine;
    CapturedLog log;
    auto& r = engine.scene().CreateGameObject("R").AddComponent<Runner>();
    std::vector<float> out;
    r.StartTask(WaitThen(0.05f, out));
    r.StartTask(WaitThen(std::nanf(""), out));
    r.StartTask(WaitThen(0.2f, out));
    r.StartTask(WaitThen(0.1f, out));
    engine.Frame();
    ASSERT_EQ(out.size(), 1u);
    EXPECT_TRUE(std::isnan(out[0]));
    EXPECT_TRUE(log.Contains(LogLevel::Error, "NaN seconds"));
    engine.Run(60);
    EXPECT_EQ(out.size(), 4u);
    EXPECT_EQ(std::vector<float>(out.begin() + 1, out.end()),
              (std::vector<float>{0.05f, 0.1f, 0.2f}));
    EXPECT_EQ(engine.tasks().Count(), 0u);
}

Task Child(std::vector<int>& out) {
    co_await NextFrame{};
    out.push_back(10);
}

Task Parent(std::vector<int>& out) {
    co_await Child(out);
    out.push_back(20);
    co_await EndOfFrame{};
    out.push_back(30);
}

TEST(TaskTest, AwaitingAChildTaskAndEndOfFrame) {
    Engine engine;
    auto& r = engine.scene().CreateGameObject("R").AddComponent<Runner>();
    std::vector<int> out;
    r.StartTask(Parent(out));
    EXPECT_TRUE(out.empty());
    engine.Frame();
    EXPECT_EQ(out, (std::vector<int>{10, 20, 30}));
}

struct Guard {
    bool* destroyed;
    ~Guard() { *destroyed = true; }
};

Task Forever(int& ticks, bool& destroyed) {
    Guard g{&destroyed};
    for (;;) {
        ++ticks;
        co_await NextFrame{};
    }
}

TEST(TaskTest, StoppedByDeactivationOrDestroyNotByDisable) {
    Engine engine;
    GameObject& o = engine.scene().CreateGameObject("R");
    auto& r = o.AddComponent<Runner>();
    int ticks = 0;
    bool destroyed = false;
    r.StartTask(Forever(ticks, destroyed));
    r.SetEnabled(false);
    engine.Frame();
    EXPECT_EQ(ticks, 2);  // disabling the component does not stop its tasks
    o.SetActive(false);
    EXPECT_TRUE(destroyed);
    engine.Run(3);
    EXPECT_EQ(ticks, 2);  // a stopped task never resumes

    o.SetActive(true);
    bool destroyed2 = false;
    r.StartTask(Forever(ticks, destroyed2));
    engine.scene().Destroy(o);
    engine.Frame();
    EXPECT_TRUE(destroyed2);
    EXPECT_EQ(engine.tasks().Count(), 0u);
}

TEST(TaskTest, StopTaskStopsThatTaskOnly) {
    Engine engine;
    auto& r = engine.scene().CreateGameObject("R").AddComponent<Runner>();
    int ticksA = 0;
    int ticksB = 0;
    bool destroyedA = false;
    bool destroyedB = false;
    TaskId a = r.StartTask(Forever(ticksA, destroyedA));
    r.StartTask(Forever(ticksB, destroyedB));
    r.StopTask(a);
    EXPECT_TRUE(destroyedA);
    engine.Run(2);
    EXPECT_EQ(ticksA, 1);
    EXPECT_EQ(ticksB, 3);
    EXPECT_EQ(engine.tasks().CountOf(r.Id()), 1u);
    r.StopTask(a);  // stopping a task twice, or one that has ended, does nothing
    r.StopTask(0);
    EXPECT_FALSE(destroyedB);
}

Task StopsItself(Component& c, int& after) {
    co_await NextFrame{};
    c.StopAllTasks();
    co_await NextFrame{};
    ++after;
}

TEST(TaskTest, TaskStoppingItselfEndsAtItsNextWait) {
    Engine engine;
    auto& r = engine.scene().CreateGameObject("R").AddComponent<Runner>();
    int after = 0;
    r.StartTask(StopsItself(r, after));
    engine.Run(3);
    EXPECT_EQ(after, 0);
    EXPECT_EQ(engine.tasks().Count(), 0u);
}

Task AwaitRequest(Request<int> request, int& got) {
    got = co_await request;
}

TEST(TaskTest, AwaitsARequestCompletion) {
    Engine engine;
    auto& r = engine.scene().CreateGameObject("R").AddComponent<Runner>();
    Request<int> request;
    int got = 0;
    r.StartTask(AwaitRequest(request, got));
    engine.Run(2);
    EXPECT_EQ(got, 0);
    request.Complete(42);
    engine.Frame();
    EXPECT_EQ(got, 42);
}

TEST(TaskTest, StartOnInactiveObjectIsRefused) {
    Engine engine;
    GameObject& o = engine.scene().CreateGameObject("Off", nullptr, false);
    auto& r = o.AddComponent<Runner>();
    int ticks = 0;
    bool destroyed = false;
    EXPECT_EQ(r.StartTask(Forever(ticks, destroyed)), 0u);
    EXPECT_EQ(ticks, 0);
}

// Ids are reused slots with a use count: an id kept after its task ended stops nothing
// that took the slot later.
TEST(TaskTest, AStaleIdStopsNoLaterTask) {
    Engine engine;
    auto& r = engine.scene().CreateGameObject("R").AddComponent<Runner>();
    int ticksA = 0;
    int ticksB = 0;
    bool destroyedA = false;
    bool destroyedB = false;
    TaskId a = r.StartTask(Forever(ticksA, destroyedA));
    r.StopTask(a);
    TaskId b = r.StartTask(Forever(ticksB, destroyedB));
    ASSERT_NE(b, 0u);
    EXPECT_NE(a, b);
    r.StopTask(a);
    engine.Frame();
    EXPECT_FALSE(destroyedB);
    EXPECT_EQ(ticksB, 2);
}

Task Ticks(int& ticks) {
    for (;;) {
        co_await NextFrame{};
        ++ticks;
    }
}

// Within one pass: a task started by a resumed task waits for the next frame, and one
// stopped by an earlier task in the pass does not resume in it, nor later.
Task Meddler(Component& c, TaskId& victim, int& spawnedTicks, std::vector<TaskId>& spawned) {
    co_await NextFrame{};
    c.StopTask(victim);
    spawned.push_back(c.StartTask(Ticks(spawnedTicks)));
}

TEST(TaskTest, TasksStartedOrStoppedDuringAPass) {
    Engine engine;
    auto& r = engine.scene().CreateGameObject("R").AddComponent<Runner>();
    auto& other = engine.scene().CreateGameObject("O").AddComponent<Runner>();
    TaskId victim = 0;
    int victimTicks = 0;
    int spawnedTicks = 0;
    std::vector<TaskId> spawned;
    r.StartTask(Meddler(other, victim, spawnedTicks, spawned));
    victim = other.StartTask(Ticks(victimTicks));  // later in the table than the meddler
    engine.Frame();
    EXPECT_EQ(victimTicks, 0);
    EXPECT_EQ(spawnedTicks, 0);
    ASSERT_EQ(spawned.size(), 1u);
    EXPECT_NE(spawned[0], 0u);
    engine.Run(2);
    EXPECT_EQ(victimTicks, 0);
    EXPECT_EQ(spawnedTicks, 2);
    EXPECT_EQ(engine.tasks().CountOf(other.Id()), 1u);
    EXPECT_EQ(engine.tasks().CountOf(r.Id()), 0u);
}

// Each owner's tasks are its own: destroying one owner among many stops exactly its
// tasks, and the others keep running (their order in the table unchanged).
TEST(TaskTest, DestroyingOwnersAmongManyStopsOnlyTheirTasks) {
    Engine engine;
    std::vector<GameObject*> objects;
    std::vector<int> ticks(6, 0);
    for (const char* name : {"A", "B", "C", "D", "E", "F"}) {
        objects.push_back(&engine.scene().CreateGameObject(name));
        auto& r = objects.back()->AddComponent<Runner>();
        r.StartTask(Ticks(ticks[objects.size() - 1]));
        r.StartTask(Ticks(ticks[objects.size() - 1]));
    }
    engine.scene().Destroy(*objects[1]);
    engine.scene().Destroy(*objects[4]);
    engine.Frame();  // the destroys come after this frame's resumes
    engine.Frame();
    EXPECT_EQ(ticks, (std::vector<int>{4, 2, 4, 4, 2, 4}));
    EXPECT_EQ(engine.tasks().Count(), 8u);
    objects[0]->SetActive(false);
    engine.Frame();
    EXPECT_EQ(ticks, (std::vector<int>{4, 2, 6, 6, 2, 6}));
    EXPECT_EQ(engine.tasks().Count(), 6u);
}

// Whatever each waits for (a time, the next frame, a condition, the end of the last
// frame first), the tasks due in one frame resume in the order they were started, and a
// stopped timed task never resumes.
Task Logs(std::vector<std::string>& log, std::string name, const int& frame, int kind) {
    for (int step = 0; step < 3; ++step) {
        const int until = frame + 2;
        switch (kind) {
            case 0:
                co_await WaitSeconds{0.03f};
                break;
            case 4:
                co_await WaitSeconds{0.02f};  // due in the same frames, sooner
                break;
            case 1:
                co_await NextFrame{};
                break;
            case 2:
                co_await WaitUntil{[&frame, until] { return frame >= until; }};
                break;
            default:
                co_await EndOfFrame{};
                co_await NextFrame{};
                break;
        }
        log.push_back(std::to_string(frame) + name);
    }
}

TEST(TaskTest, DueTasksResumeInStartOrderWhateverTheyWait) {
    Engine engine;
    auto& r = engine.scene().CreateGameObject("R").AddComponent<Runner>();
    std::vector<std::string> log;
    int frame = 0;
    // Started in this order; the doomed one waits for a time and is stopped.
    TaskId doomed = r.StartTask(Logs(log, "x", frame, 0));
    r.StartTask(Logs(log, "a", frame, 3));
    r.StartTask(Logs(log, "b", frame, 0));
    r.StartTask(Logs(log, "c", frame, 1));
    r.StartTask(Logs(log, "d", frame, 2));
    r.StartTask(Logs(log, "e", frame, 4));
    r.StopTask(doomed);
    for (frame = 1; frame <= 8; ++frame) {
        engine.Frame();
    }
    // Timed waits of 0.02 and 0.03 s and the conditions are due every other frame (1/60 s each);
    // "a" waits for the next frame from the end of the one before.
    EXPECT_EQ(log, (std::vector<std::string>{"1c", "2a", "2b", "2c", "2d", "2e", "3a", "3c", "4a",
                                             "4b", "4d", "4e", "6b", "6d", "6e"}));
    EXPECT_EQ(engine.tasks().Count(), 0u);
}

}  // namespace
}  // namespace engine
