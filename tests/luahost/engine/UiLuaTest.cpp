// The engine UI from Lua: copies of templates, the bound classes with their reflected
// fields, listeners that scripts add, and pointer events reaching them.

#include <gtest/gtest.h>

#include "engine/audio/AudioSystem.h"
#include "engine/audio/AudioTypes.h"
#include "engine/audio/NullAudioBackend.h"
#include "engine/bundle/TemplateAsset.h"
#include "engine/loop/Engine.h"
#include "engine/prefs/Prefs.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/RectTransform.h"
#include "engine/ui/UiSystem.h"
#include "engine/ui/UiTypes.h"
#include "luahost/engine/EngineLua.h"
#include "luahost/engine/UiHandles.h"
#include "support/LuaSnippets.h"
#include "support/TempDir.h"

namespace luahost {
namespace {

using testing::LuaErrorOf;

// Panel is 600 by 600 and has no Image. Its child Ok, 200 by 100, carries the Image, the Button
// and the EventTrigger, so clicks and drawing both concern the child.
constexpr const char* kPanel = R"({"name": "Panel", "components": [
    {"type": "RectTransform", "fields": {"sizeDelta": [600, 600]}},
    {"type": "CanvasGroup"}],
  "children": [
    {"name": "Ok", "components": [
      {"type": "RectTransform", "fields": {"sizeDelta": [200, 100]}},
      {"type": "Image"}, {"type": "Button"}, {"type": "EventTrigger"}]}]})";

// The scene holds only an empty Canvas, and the panel template waits in the Lua global "template".
// Scripts make their own copies of it, so each test decides what is on screen.
class UiLuaTest : public ::testing::Test {
protected:
    void SetUp() override {
        engine::Log::SetStderrEnabled(false);
        // The template names its component types as text, and their registration comes before it
        // is loaded.
        engine::RegisterUiTypes();
        engine::RegisterAudioTypes();
        auto asset = engine::TemplateAsset::Load(kPanel, "Panel");
        ASSERT_TRUE(asset.ok()) << asset.error();
        // This shared pointer keeps the asset alive for the whole test, because the Lua global is
        // made from the address of its root.
        panel = asset.value();
        engine::GameObject& canvas = engine.scene().CreateGameObject("Canvas");
        canvas.AddComponent<engine::RectTransform>();
        canvas.AddComponent<engine::Canvas>();
        ASSERT_TRUE(lua.Start());
        BindEngine(lua.Raw(), engine, prefs);
        // The root is pushed on the Lua stack, and lua_setglobal pops it again, which leaves the
        // stack balanced.
        PushResult(lua.Raw(), &panel->root());
        lua_setglobal(lua.Raw(), "template");
    }
    ::testing::AssertionResult Run(std::string_view code) {
        return testing::RunLua(lua, log, code);
    }
    // lua_tonumber gives 0 for nil or for a value that is not a number, so a global that was never
    // set reads as 0. The pop restores the stack.
    double Global(const char* name) {
        lua_getglobal(lua.Raw(), name);
        double v = lua_tonumber(lua.Raw(), -1);
        lua_pop(lua.Raw(), 1);
        return v;
    }
    // Both phases are queued before the frame runs, so a single frame handles the press and the
    // release at the same point.
    void Tap(engine::Vector2 at) {
        engine.input().QueuePointer({0, engine::PointerEvent::Phase::Down, at});
        engine.input().QueuePointer({0, engine::PointerEvent::Phase::Up, at});
        engine.Frame();
    }

    testsupport::TempDir dir;
    engine::Engine engine;
    engine::UiSystem ui{engine};
    engine::AudioSystem audio{engine};
    engine::Prefs prefs{dir.File("prefs.sqlite")};
    engine::CapturedLog log;
    std::shared_ptr<engine::TemplateAsset> panel;
    LuaState lua;  // last: closed before what its bindings point at
};

TEST_F(UiLuaTest, ScriptsCopyTemplatesAndGetTheirClicks) {
    // Instantiate takes the parent as a transform or as a game object. The copy named again is
    // destroyed at once, and loose never gets a parent, so p is the only panel left under the
    // canvas. Resizing axis 0 to 300 leaves the height at 600. clicks and downs are globals
    // because they are read after the tap.
    ASSERT_TRUE(Run(R"(
        local loose = newObject(template)
        assert(loose.activeSelf and loose.transform.parent == nil)
        local canvas = GameObject.Find("Canvas")
        local p = GameObject.Instantiate(template, canvas.transform)
        assert(p.transform.parent == canvas.transform)
        local again = GameObject.Instantiate(loose, canvas)  -- a copy of a copy, parented by object
        assert(again.transform.parent == canvas.transform)
        GameObject.DestroyImmediate(again)
        local ok = p.transform:Find("Ok").gameObject
        clicks, downs = 0, {}
        ok:GetComponent("Button").onClick:AddListener(function() clicks = clicks + 1 end)
        ok:GetComponent("EventTrigger"):AddListener("PointerDown", function(e)
            downs[#downs + 1] = e.position.x
            assert(e.pointerCurrentRaycast.gameObject == ok)
        end)
        local rt = p:GetComponent("RectTransform")
        rt:SetSizeWithCurrentAnchors(0, 300)
        assert(rt.rect.width == 300 and rt.sizeDelta.y == 600)
        rt.anchoredPosition = Vector2.New(10, 0)
        assert(p.transform.localPosition.x == 10)
        local image = ok:GetComponent("Image")
        image.fillAmount = 0.25
        image.sprite = "close_btn"
        assert(image.sprite == nil)  -- named, not resolved until the next canvas pass
        p:GetComponent("CanvasGroup").alpha = 0.5
        assert(Screen.width == 1080)
    )"));
    // A frame runs between the script and the tap, so the canvas has handled the new panel by
    // then. The screen is 1080 wide, so its middle is 540, and the panel's shift of 10 gives x
    // 550. The button is 200 wide and reaches from 450 to 650.
    engine.Frame();
    // The second copy's button sits at local (10, 0) of the canvas: screen (550, 960).
    Tap({550, 960});
    EXPECT_EQ(Global("clicks"), 1);
    // The event's position is in screen coordinates: it is the 550 of the tap, not the local 10.
    ASSERT_TRUE(Run("assert(#downs == 1 and downs[1] == 550)"));
    const auto& items = ui.drawList();
    ASSERT_FALSE(items.empty());
    // The script set 0.5 on the panel's CanvasGroup and not on the image, so a drawn item takes
    // over the alpha of the group above it.
    EXPECT_FLOAT_EQ(items.back().alpha, 0.5f);
}

TEST_F(UiLuaTest, BadArgumentsAreLuaErrors) {
    EXPECT_NE(LuaErrorOf(lua, "GameObject.Instantiate(nil)").find("GameObject"), std::string::npos);
    // The message states the two valid axes, and 2 is the first number past them.
    EXPECT_NE(LuaErrorOf(lua, R"(
        local p = newObject(template)
        p:GetComponent("RectTransform"):SetSizeWithCurrentAnchors(2, 10))")
                  .find("axis is 0 (horizontal) or 1 (vertical), got 2"),
              std::string::npos);
    // The event name is checked when the listener is added, so a misspelt name fails at once and
    // not silently when the event never comes.
    EXPECT_NE(LuaErrorOf(lua, R"(
        local t = newObject(template).transform:Find("Ok").gameObject:GetComponent("EventTrigger")
        t:AddListener("Tapped", function() end))")
                  .find("'Tapped' is not an event trigger type"),
              std::string::npos);
    EXPECT_NE(LuaErrorOf(lua, R"(
        newObject(template):GetComponent("RectTransform").sizeDelta = "wide")")
                  .find("sizeDelta"),
              std::string::npos);
}

TEST_F(UiLuaTest, ScriptsPlayClipsOnSources) {
    // 100 samples on one channel at a frequency of 100 last one second, which is the length the
    // script expects.
    auto clip = std::make_shared<engine::AudioClip>();
    clip->name = "bgm";
    clip->channels = 1;
    clip->frequency = 100;
    clip->samples.resize(100);
    engine::GameObject& holder = engine.scene().CreateGameObject("GameManager");
    holder.AddComponent<engine::AudioSource>();
    holder.AddComponent<engine::AudioListener>();
    // The clip goes to Lua in a wrapper around the shared pointer, not as a bare address.
    PushResult(lua.Raw(), LuaAudioClip{clip});
    lua_setglobal(lua.Raw(), "bgm");
    // No frame runs in this test, so isPlaying must follow Play and Pause at once. Assigning nil
    // takes the clip off the source again.
    ASSERT_TRUE(Run(R"(
        local source = GameObject.Find("GameManager"):GetComponent("AudioSource")
        assert(bgm.name == "bgm" and bgm.length == 1)
        source.clip = bgm
        source.loop = true
        source:Play()
        assert(source.isPlaying)
        source:Pause()
        assert(not source.isPlaying)
        source.clip = nil
        assert(source.clip == nil)
    )"));
    // The cast is not checked at run time, so it relies on the audio system using the null backend
    // here.
    auto& null = static_cast<engine::NullAudioBackend&>(audio.backend());
    // The backend keeps a record of what was started, and pausing or removing the clip does not
    // take the entry away. loop was set before Play, so the record carries it.
    ASSERT_EQ(null.Plays().size(), 1u);
    EXPECT_TRUE(null.Plays()[0].loop);
}

}  // namespace
}  // namespace luahost
