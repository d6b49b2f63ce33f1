// Frame hooks: a phase runs the hooks it had when it began, whatever they change, and a
// hook may run a nested frame.

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/loop/Engine.h"

namespace engine {
namespace {

TEST(FrameHooksTest, APhaseRunsItsHooksAsTheyWereWhenItBegan) {
    Engine engine;
    std::vector<std::string> out;
    Engine::HookId second = 0;
    Engine::HookId first = engine.AddHook(FramePhase::Events, [&] {
        out.push_back("first");
        engine.RemoveHook(second);  // still runs this frame
        engine.AddHook(FramePhase::Events, [&] { out.push_back("added"); });
    });
    second = engine.AddHook(FramePhase::Events, [&] { out.push_back("second"); });
    engine.Frame();
    EXPECT_EQ(out, (std::vector<std::string>{"first", "second"}));
    out.clear();
    engine.RemoveHook(first);
    engine.Frame();
    EXPECT_EQ(out, std::vector<std::string>{"added"});
}

TEST(FrameHooksTest, AHookMayRunANestedFrame) {
    Engine engine;
    std::vector<std::string> out;
    bool nested = false;
    engine.AddHook(FramePhase::Render, [&] {
        out.push_back("render");
        if (!nested) {
            nested = true;
            engine.Frame();
        }
    });
    engine.AddHook(FramePhase::Render, [&] { out.push_back("after"); });
    engine.Frame();
    EXPECT_EQ(out, (std::vector<std::string>{"render", "render", "after", "after"}));
}

}  // namespace
}  // namespace engine
