// Frame hooks: one removed while its phase runs is not called again (its owner may be
// gone: owners remove their hooks in their destructors), one added waits for the next
// time its phase runs, and a hook may run a nested frame.

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "engine/loop/Engine.h"

namespace engine {
namespace {

// Like the engine's subsystems: a hook on `this`, removed by the destructor.
struct HookOwner {
    HookOwner(Engine& engine, std::vector<std::string>& out) : engine(engine), out(out) {
        id = engine.AddHook(FramePhase::Events, [this] { this->out.push_back(name); });
    }
    ~HookOwner() { engine.RemoveHook(id); }
    Engine& engine;
    std::vector<std::string>& out;
    std::string name = "owned";
    Engine::HookId id = 0;
};

TEST(FrameHooksTest, AHookWhoseOwnerIsDestroyedDuringItsPhaseIsNotCalled) {
    Engine engine;
    std::vector<std::string> out;
    std::unique_ptr<HookOwner> owner;
    Engine::HookId first = engine.AddHook(FramePhase::Events, [&] {
        out.push_back("first");
        owner.reset();  // its hook comes later in this phase
        engine.AddHook(FramePhase::Events, [&] { out.push_back("added"); });
    });
    owner = std::make_unique<HookOwner>(engine, out);
    engine.Frame();
    EXPECT_EQ(out, (std::vector<std::string>{"first"}));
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
