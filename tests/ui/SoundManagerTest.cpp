// The sound manager against the recording audio back end: music from the built-in
// resources, effects from the cache, the player's stored switches, the clip cache's rules
// and the batch load from the bundle "sound_asset".

#include <gtest/gtest.h>

#include <fstream>

#include "UiWorld.h"
#include "engine/bundle/AssetBundleWriter.h"
#include "engine/bundle/BundleManifest.h"

namespace luagame::testing {
namespace {

using Kind = engine::AudioRecord::Kind;

std::vector<std::string> Plays(const engine::NullAudioBackend& backend) {
    std::vector<std::string> names;
    for (const auto& r : backend.Plays()) {
        names.push_back(r.clip + (r.loop ? "(loop)" : ""));
    }
    return names;
}

class SoundManagerTest : public ::testing::Test {
protected:
    void SetUp() override {
        SoundManager::IsUseSound = true;
        SoundManager::IsUseMusic = true;
        w.Frames(1);  // the manager takes its music source when first run
    }
    void TearDown() override { SoundManager::IsUseSound = true; }
    UiWorld w;
};

TEST_F(SoundManagerTest, MusicStartsOnceAndStopsAndFreesMemory) {
    SoundManager& s = *w.sound;
    ASSERT_NE(s.audio.Get(), nullptr);
    s.PlayBacksound("bgm", true);
    s.PlayBacksound("bgm", true);  // keeps playing, not restarted
    EXPECT_EQ(Plays(*w.sounds), (std::vector<std::string>{"bgm(loop)"}));
    EXPECT_TRUE(s.audio->isPlaying());
    s.PauseBacksound();
    EXPECT_FALSE(s.audio->isPlaying());
    s.UnPauseBacksound();
    EXPECT_TRUE(s.audio->isPlaying());
    s.PlayBacksound("bgm", false);
    EXPECT_FALSE(s.audio->isPlaying());
    EXPECT_EQ(s.audio->clip, nullptr);
    EXPECT_EQ(s.memoryClears(), 1);
    // With no music at all a stop still stops and frees memory.
    s.PlayBacksound("bgm", false);
    EXPECT_EQ(s.memoryClears(), 2);
    // A missing resource plays a source without a clip: silence, nothing cached.
    s.PlayBacksound("no/such/music", true);
    EXPECT_EQ(s.sounds.count("no/such/music"), 0u);
    EXPECT_EQ(Plays(*w.sounds).size(), 1u);
    s.PauseBacksound();  // no clip: nothing to pause
}

TEST_F(SoundManagerTest, EffectsObeyTheirSwitches) {
    SoundManager& s = *w.sound;
    ASSERT_NE(s.LoadAudioClip("1"), nullptr);
    s.PlaySound("1");
    s.PlaySound("never-loaded");
    SoundManager::IsUseSound = false;
    s.PlaySound("1");
    // Play ignores IsUseSound and follows the stored effects switch.
    s.Play(s.Get("1"), {3, 0, 0});
    w.prefs.SetInt(SoundManager::kSoundEffectKey, 0);
    EXPECT_FALSE(s.CanPlaySoundEffect());
    s.Play(s.Get("1"), {3, 0, 0});
    EXPECT_EQ(Plays(*w.sounds), (std::vector<std::string>{"1", "1"}));
    EXPECT_TRUE(s.CanPlayBackSound());
    w.prefs.SetInt(SoundManager::kBackSoundKey, 0);
    EXPECT_FALSE(s.CanPlayBackSound());
}

TEST_F(SoundManagerTest, TheFirstClipForAKeyStays) {
    SoundManager& s = *w.sound;
    engine::AudioClipPtr one = s.LoadAudioClip("1");
    engine::AudioClipPtr two = s.LoadAudioClip("2");
    ASSERT_TRUE(one && two);
    s.Add("hit", one);
    s.Add("hit", two);
    s.Add("none", nullptr);
    EXPECT_EQ(s.Get("hit"), one);
    EXPECT_EQ(s.sounds.count("none"), 0u);
    EXPECT_EQ(s.LoadAudioClip("1"), one);
}

TEST_F(SoundManagerTest, BatchLoadFromTheSoundBundleCachesByNameThenCalls) {
    // "sound_asset" with two clips and a text that is no clip.
    auto read = [](const std::filesystem::path& p) {
        std::ifstream in(p, std::ios::binary);
        return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
    };
    engine::AssetBundleWriter bundle;
    bundle.Add("1.wav", read(DemoResources() / "1.wav"));
    bundle.Add("3.wav", read(DemoResources() / "3.wav"));
    bundle.Add("2.wav", read(DemoResources() / "2.wav"));
    bundle.Add("readme", std::string("not a clip"));
    w.WriteFile("sound_asset.unity3d", bundle.Build().value());
    engine::BundleManifest manifest;
    manifest.Add({"sound_asset.unity3d", {}, {}});
    engine::AssetBundleWriter manifestBundle;
    manifestBundle.Add(engine::kBundleManifestAssetName, manifest.ToJson());
    w.WriteFile("StreamingAssets", manifestBundle.Build().value());
    bool ready = false;
    w.resources->Initialize("StreamingAssets", [&] { ready = true; });
    w.Frames(3);
    ASSERT_TRUE(ready);

    ASSERT_TRUE(w.Run(R"(
        sound = ManagerRegistry.GetManager("SoundManager")
        done = 0
        sound:AsyLoadAudioClip({"1", "3", "readme", "missing"}, function() done = done + 1 end)
        assert(done == 0, "never inside the call")
        -- Without a callback the clips still arrive.
        sound:AsyLoadAudioClip({"3"}, nil)
    )"));
    w.Frames(3);
    ASSERT_TRUE(w.Run(R"(
        assert(done == 1, done)
        sound:PlaySound("1")
        sound:PlaySound("3")
        sound:PlaySound("readme")
        SoundManager.IsUseSound = false
        sound:PlaySound("1")
        SoundManager.IsUseSound = true
        local clip = sound:LoadAudioClip("bgm")
        assert(clip.name == "bgm" and clip.length > 3, clip.length)
        sound:Play(clip, Vector3.New(0, 0, 0))
        sound:PlayBacksound("bgm", sound:CanPlayBackSound())
    )"));
    EXPECT_EQ(Plays(*w.sounds), (std::vector<std::string>{"1", "3", "bgm", "bgm(loop)"}));
    EXPECT_EQ(w.sound->sounds.count("readme"), 0u);
    EXPECT_TRUE(w.log.Contains(engine::LogLevel::Error, "readme is text, not a sound clip"));

    // A function released before the clips are in (its state closed) is not called; the
    // clips are cached all the same.
    ASSERT_TRUE(w.Run(R"(sound:AsyLoadAudioClip({"2"}, function() error("called") end))"));
    w.lua.reset();
    w.Frames(3);
    EXPECT_NE(w.sound->Get("2"), nullptr);
    EXPECT_FALSE(w.log.Contains(engine::LogLevel::Error, "called"));
}

}  // namespace
}  // namespace luagame::testing
