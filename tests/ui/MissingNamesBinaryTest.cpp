// A name the content does not have is never silent: a panel or asset missing from its
// bundle, a bundle missing from the manifest, a sprite path with no picture (drawn as the
// placeholder), an effect or music clip not there: one error each, naming what was asked
// for and where it was looked for, once however often it is asked for. An error in a
// per-frame callback is one error, then counted.

#include <gtest/gtest.h>

#include <fstream>
#include <string>
#include <vector>

#include "support/Luagame.h"

namespace {

size_t Occurrences(const std::string& text, const std::string& what) {
    size_t count = 0;
    for (size_t at = text.find(what); at != std::string::npos; at = text.find(what, at + 1)) {
        ++count;
    }
    return count;
}

TEST(MissingNamesBinaryTest, EachMissingNameIsOneErrorSayingWhereItWasLookedFor) {
    testsupport::TempDir dir;
    std::ofstream(dir.File("missing.lua")) << R"(
        local panels = ManagerRegistry.GetManager("PanelManager")
        local sound = ManagerRegistry.GetManager("SoundManager")
        local broken = GameObject.New("BrokenEveryFrame")
        broken:AddComponent("LuaMonoComponent"):SetLuaCallback(function(step)
            if step == "Update" then local t = nil; return t.x end
        end)
        local panel
        panels:CreatePanel("Test", function(p) panel = p end)
        while not panel do coroutine.yield() end
        local image = panel.transform:Find("OkButton").gameObject:GetComponent("Image")
        for i = 1, 3 do
            panels:CreatePanel("Tset", function() error("a missing panel opened") end, "Test")
            panels:CreatePanel("Nowhere", function() error("a missing bundle opened") end)
            sound:PlaySound("swnig")
            sound:PlayBacksound("bmg", true)
            image.sprite = "Texture/RO_lv9"
            coroutine.yield()
            coroutine.yield()
        end
        assert(image.sprite.name == "missing sprite", "not the placeholder: " .. tostring(image.sprite.name))
        for i = 1, 60 do coroutine.yield() end
        print("asked three times")
    )";
    using testsupport::operator+;
    auto run = testsupport::RunLuagame(
        testsupport::HeadlessIn(dir.Path()) +
        std::vector<std::string>{"--frames", "2000", "--script", dir.File("missing.lua")});
    const std::string err = run.err;
    EXPECT_EQ(run.code, 0) << run.Output();
    ASSERT_NE(err.find("asked three times"), std::string::npos) << err;
    const struct {
        const char* what;
        const char* line;
    } cases[] = {
        {"a panel missing from its bundle",
         "[error] LoadAsset--->>>test.unity3d: no asset \"TsetPanel\" in this bundle (it holds "},
        {"a bundle missing from the manifest",
         "[error] GetRealAssetPath Error:>>nowhere.unity3d: no such bundle in the manifest "
         "StreamingAssets (it lists cards.unity3d, "},
        {"an effect not loaded", "[error] PlaySound: no clip \"swnig\" among the loaded sounds ("},
        {"music with no file", "[error] LoadAudioClip: no clip \"bmg\" (looked for "},
        {"a sprite with no picture", "[error] sprite \"Texture/RO_lv9\" not found: no file "},
        {"an error in every frame", "[error] Lua callback: "},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(Occurrences(err, c.line), 1u) << c.what << "\n" << err;
    }
    EXPECT_NE(err.find("Resources/Texture/RO_lv9.png; drawn as the placeholder"), std::string::npos)
        << err;
    EXPECT_NE(err.find("Resources/bmg.wav and .ogg)"), std::string::npos) << err;
    EXPECT_NE(err.find("more: Lua callback: "), std::string::npos) << "the repeats are counted\n"
                                                                   << err;
    EXPECT_EQ(err.find("opened"), std::string::npos) << "nothing was opened";
}

}  // namespace
