// The built binary with a --script: a panel opens from its bundle, a button is clicked
// through the event system and the click reaches Lua; a tip shows and is gone after its
// time; music follows the stored switch.

#include <gtest/gtest.h>

#include <fstream>

#include "support/Luagame.h"

namespace {

// Runs the built program on a Lua script that drives panel, click, tip and music in one session.
// The script does the checking with its own asserts and yields wherever it needs frames to pass;
// the test then judges the exit code and the printed lines. The stages run in order, so a failed
// assert also keeps the later lines from being printed.
TEST(UiScriptBinaryTest, APanelFromItsBundleIsClickedTipsPassAndMusicObeysItsSwitch) {
    testsupport::TempDir dir;
    // The temporary stream is closed at the end of this statement, so the script is completely on
    // disk before the program starts.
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
    // The script's wait for the panel has no limit of its own, so the frame count is what bounds
    // the run.
    auto run = testsupport::RunLuagame(
        testsupport::HeadlessIn(dir.Path()) +
        std::vector<std::string>{"--frames", "2000", "--script", dir.File("ui.lua")});
    EXPECT_EQ(run.code, 0) << run.Output();
    // Each line is printed after its stage's asserts, so the first one missing shows how far the
    // script came.
    for (const char* line : {"clicked OkButton", "tip gone", "music on"}) {
        EXPECT_NE(run.Output().find(line), std::string::npos) << line << "\n" << run.Output();
    }
}

}  // namespace
