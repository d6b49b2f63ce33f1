// Damaged content met through the calls the scripts make: panels whose templates have
// unknown types, bad references or lack the objects a widget needs, and damaged pictures
// and sounds. Each is a logged error naming the asset; nothing half-made is left and the
// game goes on (a good panel of the same bundle opens afterwards).

#include <gtest/gtest.h>

#include <fstream>
#include <iterator>

#include "UiWorld.h"
#include "engine/bundle/AssetBundleWriter.h"
#include "engine/bundle/BundleManifest.h"

namespace luagame::testing {
namespace {

std::vector<uint8_t> FileBytes(const std::filesystem::path& path) {
    std::ifstream in(path, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

std::vector<uint8_t> FirstHalf(std::vector<uint8_t> bytes) {
    bytes.resize(bytes.size() / 2);
    return bytes;
}

// A panel whose root carries `components` (JSON array text) and has one child "Strip".
std::string Panel(const std::string& name, const std::string& components) {
    return R"({"name": ")" + name + R"(", "components": )" + components +
           R"(, "children": [{"name": "Strip", "components": [{"type": "RectTransform"}]}]})";
}

class BadContentTest : public ::testing::Test {
protected:
    void SetUp() override {
        const auto png = FileBytes(DemoResources() / "Texture" / "RO_lv0.png");
        const auto wav = FileBytes(DemoResources() / "1.wav");
        ASSERT_FALSE(png.empty());
        ASSERT_FALSE(wav.empty());
        engine::AssetBundleWriter panels;
        panels.Add("UnknownPanel.prefab", Panel("UnknownPanel", R"([{"type": "Wobbler"}])"));
        panels.Add("BadRefPanel.prefab",
                   Panel("BadRefPanel", R"([{"type": "CUIShowCardsPanel", "fields":
                         {"Obj_ScrollViewContent": "BadRefPanel/Strip/Content"}}])"));
        panels.Add("BareStripPanel.prefab", Panel("BareStripPanel", R"([{"type": "RectTransform"},
                         {"type": "CUIShowCardsPanel"}])"));
        // The snapping grid sits on a child: the error gives its path.
        panels.Add("LooseGridPanel.prefab",
                   R"({"name": "LooseGridPanel", "children": [{"name": "Strip", "active": false,
                       "components": [{"type": "CFixGridRect", "fields": {"itemWidth": 200}}]}]})");
        panels.Add("GoodPanel.prefab", Panel("GoodPanel", R"([{"type": "RectTransform"}])"));
        panels.Add("cut.png", FirstHalf(png));
        panels.Add("good.png", png);
        engine::AssetBundleWriter sounds;
        // Cut inside its format chunk (a WAV cut in its data plays what is there).
        sounds.Add("cut.wav", std::vector<uint8_t>(wav.begin(), wav.begin() + 30));
        sounds.Add("noise.ogg", std::string("OggS\0\0\0\0 not a Vorbis stream", 28));
        sounds.Add("good.wav", wav);
        w.WriteFile("broken.unity3d", panels.Build().value());
        w.WriteFile("sound_asset.unity3d", sounds.Build().value());
        engine::BundleManifest manifest;
        manifest.Add({"broken.unity3d", {}, {}});
        manifest.Add({"sound_asset.unity3d", {}, {}});
        engine::AssetBundleWriter manifestBundle;
        manifestBundle.Add(engine::kBundleManifestAssetName, manifest.ToJson());
        w.WriteFile("StreamingAssets", manifestBundle.Build().value());
        bool ready = false;
        w.resources->Initialize("StreamingAssets", [&] { ready = true; });
        w.Frames(3);
        ASSERT_TRUE(ready);
    }

    // Error lines that name both `a` and `b`.
    bool Logged(const std::string& a, const std::string& b) const {
        for (const auto& entry : w.log.Entries()) {
            if (entry.level == engine::LogLevel::Error && entry.text.find(a) != std::string::npos &&
                entry.text.find(b) != std::string::npos) {
                return true;
            }
        }
        return false;
    }

    UiWorld w;
};

TEST_F(BadContentTest, BrokenPanelsAreNotCreatedAndTheNextGoodOneIs) {
    struct Case {
        const char* name;
        const char* error;
    };
    const Case cases[] = {
        {"Unknown", "unknown component type 'Wobbler'"},
        {"BadRef", "no object at path 'BadRefPanel/Strip/Content'"},
        {"BareStrip", "BareStripPanel: CUIShowCardsPanel: Obj_ScrollViewContent is not set"},
        {"LooseGrid", "LooseGridPanel/Strip: CFixGridRect: content is not set"},
    };
    const size_t objectsBefore = w.engine.scene().roots().size();
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        int called = 0;
        w.panels->CreatePanel(
            c.name, [&](engine::GameObject&) { ++called; }, "broken");
        w.Frames(3);
        EXPECT_EQ(called, 0);
        EXPECT_EQ(w.uiRoot->transform().Find(std::string(c.name) + "Panel"), nullptr);
        EXPECT_TRUE(Logged("broken.unity3d", c.error)) << luahost::testing::LogText(w.log);
        EXPECT_TRUE(Logged("broken.unity3d", std::string(c.name) + "Panel"));
    }
    EXPECT_EQ(w.engine.scene().roots().size(), objectsBefore) << "no card or copy was left";
    // The failed loads leave the flag set, as the main-screen check expects.
    EXPECT_TRUE(w.panels->IsLoadPaneling);

    ASSERT_TRUE(w.Run(R"(
        local panels = ManagerRegistry.GetManager("PanelManager")
        panels:CreatePanel("Good", function(p) opened = p.name end, "Broken")
    )"));
    w.Frames(3);
    ASSERT_TRUE(w.Run("assert(opened == 'GoodPanel')"));
    EXPECT_FALSE(w.panels->IsLoadPaneling);
}

TEST_F(BadContentTest, DamagedPicturesAndSoundsAreLoggedAndLeftOut) {
    ASSERT_TRUE(w.Run(R"(
        local resources = ManagerRegistry.GetManager("ResourceManager")
        resources:LoadTexture("broken", {"cut", "good"}, function(objs)
            textures = {objs[1], objs[2]}
        end)
        local sound = ManagerRegistry.GetManager("SoundManager")
        sound:AsyLoadAudioClip({"cut", "noise", "good"}, function() soundsIn = true end)
    )"));
    w.Frames(4);
    ASSERT_TRUE(w.Run(R"(
        assert(textures and textures[1] == nil and textures[2].width > 0)
        assert(soundsIn)
    )"));
    EXPECT_TRUE(Logged("broken.unity3d", "cut: damaged PNG image"))
        << luahost::testing::LogText(w.log);
    EXPECT_TRUE(Logged("sound_asset.unity3d", "cut: damaged WAV format chunk"));
    EXPECT_TRUE(Logged("sound_asset.unity3d", "noise: not an Ogg Vorbis file"));
    EXPECT_EQ(w.sound->Get("cut"), nullptr);
    EXPECT_EQ(w.sound->Get("noise"), nullptr);
    ASSERT_NE(w.sound->Get("good"), nullptr);
    // The good clip plays; the damaged ones are silence, not a failure.
    w.sound->PlaySound("cut");
    w.sound->PlaySound("good");
    w.Frames(1);
    const auto plays = w.sounds->Plays();
    ASSERT_EQ(plays.size(), 1u);
    EXPECT_EQ(plays[0].clip, "good");
}

}  // namespace
}  // namespace luagame::testing
