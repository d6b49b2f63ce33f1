// The built binary with a --script: a panel opens from its bundle, a button is clicked
// through the event system and the click reaches Lua; a tip shows and is gone after its
// time; music follows the stored switch.

#include <gtest/gtest.h>

#include <fstream>

#include "support/Luagame.h"

namespace {

// The script runs as a coroutine inside the program, so each yield hands control back until a
// later frame. It waits in a loop for the panel callback, then taps (540, 760): the centre is
// (540, 960) and screen y grows upwards, so 200 below it is 760. The click gets up to five frames
// to arrive because pointer events are handled by the frame loop and not inside QueuePointer.
TEST(UiScriptBinaryTest, APanelFromItsBundleIsClickedTipsPassAndMusicObeysItsSwitch) {
    testsupport::TempDir dir;
    // The stream is a temporary that is flushed and closed at the end of this statement, so the
    // whole script is on disk before the program starts.
    std::ofstream(dir.File("ui.lua")) << R"(
        local panels = ManagerRegistry.GetManager("PanelManager")
        local panel
        panels:CreatePanel("Test", function(p) panel = p end)
        while not panel do coroutine.yield() end
        assert(panel.name == "TestPanel" and panel.transform.parent == DefultObjectManager.getInstance().UIRoot.transform)
        local ok = panel.transform:Find("OkButton").gameObject
        local clicked
        ok:AddComponent("LuaUIEvent"):AddClick(function(go) clicked = go.name end)
        -- The button sits 200 below the centre of the 1080 x 1920 screen.
        Input.QueuePointer("down", 540, 760)
        Input.QueuePointer("up", 540, 760)
        for i = 1, 5 do
            if clicked then break end
            coroutine.yield()
        end
        assert(clicked == "OkButton", "the click did not reach the script")
        print("clicked " .. clicked)

        local tips = ManagerRegistry.GetManager("TipsManager")
        local root = DefultObjectManager.getInstance().TipsRoot
        tips:ShowTips("你好")
        assert(root.transform:Find("tempTip") ~= nil)
        local shown = Time.time
        while Time.time - shown < 2.3 do coroutine.yield() end
        assert(root.transform:Find("tempTip") == nil, "the tip is still there")
        print("tip gone")

        local sound = ManagerRegistry.GetManager("SoundManager")
        Prefs.SetInt("LuaGame_BackSound", 0)
        sound:PlayBacksound("bgm", sound:CanPlayBackSound())
        assert(not sound.audio.isPlaying)
        Prefs.SetInt("LuaGame_BackSound", 1)
        sound:PlayBacksound("bgm", sound:CanPlayBackSound())
        assert(sound.audio.isPlaying and sound.audio.clip.name == "bgm")
        print("music on")
    )";
    using testsupport::operator+;
    // The frame count has to cover the loading of the panel and the 2.3 s wait for the tip; a
    // script still waiting at the end would not print its later lines.
    auto run = testsupport::RunLuagame(
        testsupport::HeadlessIn(dir.Path()) +
        std::vector<std::string>{"--frames", "2000", "--script", dir.File("ui.lua")});
    EXPECT_EQ(run.code, 0) << run.Output();
    // Each line is printed after the asserts of its part, so finding all three shows that the
    // script got through to its end, which the exit code alone does not tell.
    for (const char* line : {"clicked OkButton", "tip gone", "music on"}) {
        EXPECT_NE(run.Output().find(line), std::string::npos) << line << "\n" << run.Output();
    }
}

// A sprite made clickable takes clicks at its screen position, through the world camera,
// when no UI element covers it there; a click beside it reaches nothing, and one on it
// reaches only the front one of two sprites drawn there.
TEST(UiScriptBinaryTest, ASpriteGivenAClickEventTakesClicksWhereItIsDrawn) {
    // Tap positions turn into world positions as (x - 540) / 192 and (y - 960) / 192. The sprite
    // is 64 / 100 * 3 = 1.92 units wide from its lower left corner at (1, 2), so its middle (1.96,
    // 2.96) is near pixel (916, 1528). The 200 x 200 cover is centred on that same pixel, so
    // switching it off is what lets the last tap through. Each tap yields twice, which gives the
    // down and the up their frames before clicks is looked at.
    testsupport::TempDir dir;
    std::ofstream(dir.File("clicks.lua")) << R"(
        local root = DefultObjectManager.getInstance().UIRoot.transform
        local frames = 0
        while not root:Find("MenuPanel") do
            frames = frames + 1
            assert(frames < 600, "the menu never opened")
            coroutine.yield()
        end
        -- 10 units of height on the 1920-pixel screen: 192 pixels a unit, (0, 0) at the
        -- centre (540, 960).
        local camera = GameObject.New("ClickCamera")
        camera:AddComponent("Camera").orthographicSize = 5
        camera.transform.position = Vector3.New(0, 0, -10)
        local clicks = {}
        local function sprite(name, order)
            local go = GameObject.New(name)
            go.transform.position = Vector3.New(1, 2, 0)
            go.transform.localScale = Vector3.New(3, 3, 1)
            local renderer = go:AddComponent("SpriteRenderer")
            renderer.sprite = "Texture/RO_lv0"
            renderer.pivot = Vector2.New(0, 0)
            renderer.sortingOrder = order
            EventUtil.AddClickEvent(go, function(e)
                local hit = e.pointerCurrentRaycast
                clicks[#clicks + 1] = string.format("%s@%d,%d:%.2f,%.2f", name, e.position.x,
                    e.position.y, hit.worldPosition.x, hit.worldPosition.y)
            end)
            return go
        end
        local crate = sprite("Crate", 1)
        sprite("Behind", 0)
        -- The 64-pixel picture at 100 pixels a unit, its lower left corner on the object.
        local box = crate:GetComponent("BoxCollider2D")
        assert(box, "no collider was added")
        assert(math.abs(box.size.x - 0.64) < 1e-5 and math.abs(box.size.y - 0.64) < 1e-5,
            box.size.x .. " x " .. box.size.y)
        assert(math.abs(box.offset.x - 0.32) < 1e-5 and math.abs(box.offset.y - 0.32) < 1e-5)

        local function tap(x, y)
            Input.QueuePointer("down", x, y)
            Input.QueuePointer("up", x, y)
            coroutine.yield()
            coroutine.yield()
        end
        -- The sprite covers world x 1 .. 2.92, y 2 .. 3.92: screen x 732 .. 1100, y 1344 .. 1713.
        ManagerRegistry.GetManager("PanelManager"):ClosePanel("Menu")
        coroutine.yield()
        assert(not root:Find("MenuPanel"))
        local cover = GameObject.New("Cover")
        cover.transform:SetParent(root, false)
        local rect = cover:AddComponent("RectTransform")
        rect.sizeDelta = Vector2.New(200, 200)
        rect.anchoredPosition = Vector2.New(916 - 540, 1528 - 960)
        cover:AddComponent("Image")
        tap(916, 1528)
        assert(#clicks == 0, "a click went through the UI: " .. table.concat(clicks, " "))
        cover:SetActive(false)
        tap(713, 1440)  -- world (0.9, 2.5): inside a box centred on the object, not the sprite
        tap(830, 1730)  -- just above it
        assert(#clicks == 0, "a click beside the sprite: " .. table.concat(clicks, " "))
        tap(916, 1528)
        print("clicks " .. table.concat(clicks, " "))
    )";
    using testsupport::operator+;
    // The script gives the menu 600 frames to open, well inside these 2000, so a menu that stays
    // away ends in the script's own assert with its message.
    auto run = testsupport::RunLuagame(
        testsupport::HeadlessIn(dir.Path()) +
        std::vector<std::string>{"--frames", "2000", "--script", dir.File("clicks.lua")});
    EXPECT_EQ(run.code, 0) << run.Output();
    // The line break right after the entry matters: entries are joined by spaces, so a second
    // click, from Behind or from an earlier tap, would stand before it and the search would fail.
    EXPECT_NE(run.Output().find("clicks Crate@916,1528:1.96,2.96\n"), std::string::npos)
        << run.Output();
}

}  // namespace
