// The relays of pointer, click and lifecycle events to script functions, driven by pointer
// input through the event system as a player's touches arrive.

#include <gtest/gtest.h>

#include "UiWorld.h"
#include "engine/ui/Button.h"
#include "engine/ui/EventTrigger.h"
#include "engine/ui/Image.h"

namespace luagame::testing {
namespace {

// Drives the script relays (GameEventHandles, LuaUIEvent, LuaMonoComponent and
// EventUtil.AddClickEvent) on one button and checks which script functions ran. Script functions
// append strings to the global `log`, and Log() hands them back as one line, so an expected text
// fixes the order of the calls as well as their number. The scripts keep `ok`, `log` and the
// relays in globals because the locals of one Run are gone in the next. Lifecycle steps are
// counted in tables of their own, and the closed-state test counts in C++, as no script is left to
// ask.
class EventBridgesTest : public ::testing::Test {
protected:
    // The button reaches 100 units to each side of the root's centre, so At(60, 0) is still on it
    // and At(300, 0) is off it. `log` is created here because the script functions append to it
    // without checking that it exists.
    void SetUp() override {
        // A 200 x 200 button at the centre of the UI root.
        engine::GameObject& go = w.engine.scene().CreateGameObject("Ok", w.uiRoot);
        go.AddComponent<engine::RectTransform>().sizeDelta = {200, 200};
        go.AddComponent<engine::Image>();
        button = &go.AddComponent<engine::Button>();
        ASSERT_TRUE(w.Run("ok = GameObject.Find('Ok'); log = {}"));
    }
    // Joins the entries inside Lua and leaves the result in the global `text`; an empty log gives
    // "". The characters belong to Lua, so they are copied into `text` before the pop, which also
    // leaves the stack as it was found. The log is not cleared: a later call returns the earlier
    // entries again unless the script resets it.
    std::string Log() {
        w.Run("text = table.concat(log, ' ')");
        lua_getglobal(w.Lua().Raw(), "text");
        std::string text = lua_tostring(w.Lua().Raw(), -1);
        lua_pop(w.Lua().Raw(), 1);
        return text;
    }
    UiWorld w;
    engine::Button* button = nullptr;
};

TEST_F(EventBridgesTest, PointerEventsReachTheScriptWithTheirRecords) {
    ASSERT_TRUE(w.Run(R"(
        h = ok:AddComponent("GameEventHandles")
        local function note(name) return function(e) log[#log + 1] = name end end
        h:AddPointerDown(function(e) log[#log + 1] = "down@" .. e.position.x end)
        h:AddPointerUp(note("up"))
        h:AddPointerClick(note("click"))
        h:AddPointerEnter(note("enter"))
        h:AddPointerExit(note("exit"))
        h:AddOnSelect(note("select"))
        h:AddDeselect(note("deselect"))
        h:AddBeginDrag(note("begin"))
        h:AddDrag(note("drag"))
        h:AddEndDrag(note("end"))
        assert(h.IsPressDown == false)
        h.IsPressDown = true
    )"));
    // The root's centre is at screen x 540, which is what the down function reads from its record.
    // Enter and select come before down, and up before click.
    w.Tap(UiWorld::At(0, 0));
    EXPECT_EQ(Log(), "enter select down@540 up click");
    ASSERT_TRUE(w.Run("log = {}"));
    // The pointer still rests on the selected button after the tap, so this press logs neither
    // enter nor select again.
    w.Press(UiWorld::At(0, 0));
    w.MoveTo(UiWorld::At(30, 0));
    w.MoveTo(UiWorld::At(60, 0));
    // The release is 300 units from the centre, outside the button: exit comes first, then up and
    // end, and no click follows.
    w.Release(UiWorld::At(300, 0));
    EXPECT_EQ(Log(), "down@540 begin drag drag exit up end");
    // The flag is the script's alone.
    ASSERT_TRUE(w.Run("assert(h.IsPressDown == true)"));
}

// Covers the three ways a function goes away: replaced by a second Add call, dropped by
// RemoveEvent, or set to nil through its field. Of the four taps, the second and the fourth find
// no function and log nothing.
TEST_F(EventBridgesTest, RemovedOrUnsetFunctionsIgnoreTheirEvents) {
    ASSERT_TRUE(w.Run(R"(
        h = ok:AddComponent("GameEventHandles")
        h:AddPointerClick(function() log[#log + 1] = "first" end)
        h:AddPointerClick(function(e) log[#log + 1] = "second"; saved = e end)  -- replaces the first
        assert(type(h.onPointerClick) == "function" and h.onPointerDown == nil)
    )"));
    // Logs "second" alone, as the later function took the place of the first. It also keeps its
    // event record in `saved` for the simulated call at the end.
    w.Tap(UiWorld::At(0, 0));
    ASSERT_TRUE(w.Run("h:RemoveEvent(); assert(h.onPointerClick == nil)"));
    w.Tap(UiWorld::At(0, 0));
    ASSERT_TRUE(w.Run(R"(
        h.onPointerClick = function() log[#log + 1] = "field" end
    )"));
    w.Tap(UiWorld::At(0, 0));
    ASSERT_TRUE(w.Run("h.onPointerClick = nil"));
    w.Tap(UiWorld::At(0, 0));
    EXPECT_EQ(Log(), "second field");
    // The handlers can be called by scripts to simulate an event.
    ASSERT_TRUE(w.Run(R"(
        h:AddPointerUp(function(e) log[#log + 1] = "simulated" end)
        h:OnPointerUp(saved)
    )"));
    EXPECT_EQ(Log(), "second field simulated");
}

// LuaUIEvent works the other way round from GameEventHandles: while a function is set, a further
// AddClick, with a function or with nil, changes nothing. A new one is accepted after RemoveClick
// has emptied `onClickFuc`.
TEST_F(EventBridgesTest, TheFirstClickFunctionWinsUntilRemoved) {
    int otherListener = 0;
    // A listener added from C++ shows whether the relay shares the button with other code. It
    // counts the first tap and then stays at 1, because RemoveClick clears it along with the
    // relay's own.
    button->onClick.AddListener([&] { ++otherListener; });
    ASSERT_TRUE(w.Run(R"(
        e = ok:AddComponent("LuaUIEvent")
        e:AddClick(function(go) log[#log + 1] = "first:" .. go.name end)
        e:AddClick(function() log[#log + 1] = "second" end)
        e:AddClick(nil)
    )"));
    w.Tap(UiWorld::At(0, 0));
    EXPECT_EQ(otherListener, 1);
    // RemoveClick drops other code's run-time listeners too.
    ASSERT_TRUE(w.Run(R"(
        e:RemoveClick()
        assert(e.onClickFuc == nil)
        e:AddClick(function() log[#log + 1] = "third" end)
    )"));
    w.Tap(UiWorld::At(0, 0));
    EXPECT_EQ(otherListener, 1);
    EXPECT_EQ(Log(), "first:Ok third");
    // Destroying the relay releases its function; the button clicks on without it.
    ASSERT_TRUE(w.Run("GameObject.DestroyImmediate(e)"));
    w.Tap(UiWorld::At(0, 0));
    EXPECT_EQ(Log(), "first:Ok third");
}

// The object is inactive while the component is added, so Awake waits for SetActive(true) and
// finds the function already in place. Without that order Awake would be missed, as the `late`
// object shows: it is active from the start and its first recorded step is Start.
TEST_F(EventBridgesTest, LifecycleStepsReachTheScriptAndOnDestroyOnlyOnce) {
    ASSERT_TRUE(w.Run(R"(
        holder = GameObject.New("Holder")
        holder:SetActive(false)
        mono = holder:AddComponent("LuaMonoComponent")
        steps = {}
        mono:SetLuaCallback(function(step) steps[step] = (steps[step] or 0) + 1 end)
        holder:SetActive(true)
    )"));
    // Three frames give one Start and three Updates. FixedUpdate is checked against a minimum, as
    // it follows its own time step and not the frame count.
    w.Frames(3);
    ASSERT_TRUE(w.Run(R"(
        assert(steps.Awake == 1 and steps.Start == 1, tostring(steps.Awake))
        assert(steps.Update == 3, steps.Update)
        assert(steps.FixedUpdate and steps.FixedUpdate >= 2, tostring(steps.FixedUpdate))
        -- A function set after creation misses the steps before it.
        late = GameObject.New("Late"):AddComponent("LuaMonoComponent")
        lateSteps = {}
        late:SetLuaCallback(function(step) lateSteps[#lateSteps + 1] = step end)
        GameObject.Destroy(holder)
    )"));
    // GameObject.Destroy takes effect later than the call, so frames must pass before OnDestroy
    // can be counted. The same frames give `late` its Start.
    w.Frames(2);
    ASSERT_TRUE(w.Run(R"(
        assert(steps.OnDestroy == 1)
        assert(lateSteps[1] == "Start", lateSteps[1])
        for _, s in ipairs(lateSteps) do assert(s ~= "Awake") end
    )"));
}

// The trigger starts with two entries of other types. AddClickEvent drops those and any earlier
// click entry, so two calls leave one entry that holds the second function.
TEST_F(EventBridgesTest, AddClickEventLeavesOneClickEntry) {
    auto& trigger = button->gameObject().AddComponent<engine::EventTrigger>();
    for (auto type : {engine::EventTriggerType::PointerDown, engine::EventTriggerType::Drag}) {
        engine::EventTriggerEntry entry;
        entry.eventID = type;
        trigger.triggers.push_back(std::move(entry));
    }
    ASSERT_TRUE(w.Run(R"(
        EventUtil.AddClickEvent(ok, function(e) log[#log + 1] = "clicked@" .. e.position.y end)
        EventUtil.AddClickEvent(ok, function(e) log[#log + 1] = "again@" .. e.position.y end)
    )"));
    ASSERT_EQ(trigger.triggers.size(), 1u);
    EXPECT_EQ(trigger.triggers[0].eventID, engine::EventTriggerType::PointerClick);
    // Ten units above the centre, which is at screen y 960, gives the 970 in the log.
    w.Tap(UiWorld::At(0, 10));
    EXPECT_EQ(Log(), "again@970");
}

// Functions of a state that has closed count as released: every relay ignores its events
// and the host runs on, destroying the relays included.
TEST_F(EventBridgesTest, FunctionsOfAClosedStateAreIgnored) {
    ASSERT_TRUE(w.Run(R"(
        h = ok:AddComponent("GameEventHandles")
        h:AddPointerDown(function() log[#log + 1] = "down" end)
        h:AddPointerClick(function() log[#log + 1] = "click" end)
        ok:AddComponent("LuaUIEvent"):AddClick(function() log[#log + 1] = "button" end)
        ok:AddComponent("LuaMonoComponent"):SetLuaCallback(function(s) log[#log + 1] = s end)
        EventUtil.AddClickEvent(ok, function() log[#log + 1] = "trigger" end)
    )"));
    w.Frames(1);
    // Closes the Lua state while the relays are still on the button and hold functions of it.
    // Run() and Log() need a live state, so from here on the test looks at the C++ listener and
    // the error log.
    w.lua.reset();
    int clicks = 0;
    button->onClick.AddListener([&] { ++clicks; });
    w.Tap(UiWorld::At(0, 0));
    w.Frames(2);
    EXPECT_EQ(clicks, 1) << "the button itself still works";
    // Destroys the relays along with their object, so their clean-up also has to cope with the
    // closed state. `button` dangles after this line.
    w.engine.scene().DestroyImmediate(button->gameObject());
    w.Frames(1);
    for (const auto& entry : w.log.Entries()) {
        EXPECT_NE(entry.level, engine::LogLevel::Error) << entry.text;
    }
}

}  // namespace
}  // namespace luagame::testing
