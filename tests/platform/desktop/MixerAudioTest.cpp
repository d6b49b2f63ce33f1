// The SDL2_mixer back end on SDL's dummy audio device (real mixing, no speaker): voices
// on channels, the music never cut for an effect, pauses kept apart from the window's
// hold, converted clips freed with their clips; and no device is a quiet back end.

#include "platform/desktop/MixerAudio.h"

#include <gtest/gtest.h>

#include <cstdlib>

#include "engine/audio/AudioSystem.h"
#include "engine/loop/Engine.h"

namespace desktop {
namespace {

engine::AudioClipPtr Tone(const std::string& name, double seconds = 30) {
    auto clip = std::make_shared<engine::AudioClip>();
    clip->name = name;
    clip->channels = 1;
    clip->frequency = 22050;
    // A constant level, 661500 samples at the default 30 seconds: long enough that a voice does
    // not run out by itself while a test still asks whether it is playing.
    clip->samples.assign(static_cast<size_t>(seconds * clip->frequency), 1000);
    return clip;
}

class MixerAudioTest : public ::testing::Test {
protected:
    // SDL reads this variable when audio is opened, so it has to be set before a test body makes
    // its mixer. The last argument replaces a value already in the environment.
    void SetUp() override { setenv("SDL_AUDIODRIVER", "dummy", 1); }
    void TearDown() override { unsetenv("SDL_AUDIODRIVER"); }
};

TEST_F(MixerAudioTest, TheMusicKeepsPlayingWhenEffectsFillEveryChannel) {
    MixerAudio mixer;
    ASSERT_TRUE(mixer.ok()) << mixer.error();
    engine::AudioClipPtr music = Tone("bgm"), hit = Tone("2");
    engine::VoiceId bgm = mixer.Play({music, true, 0.5f, 0});
    std::vector<engine::VoiceId> effects;
    // Counts from 1 because the music already holds a channel; the effects take the rest.
    for (int i = 1; i < MixerAudio::kChannels; ++i) {
        effects.push_back(mixer.Play({hit, false, 1, i % 2 ? -1.0f : 1.0f}));
    }
    for (engine::VoiceId v : effects) {
        EXPECT_TRUE(mixer.IsPlaying(v));
    }
    // No channel is free now, so this effect can start only by taking one from another voice.
    engine::VoiceId late = mixer.Play({hit, false, 1, 0});
    EXPECT_TRUE(mixer.IsPlaying(late));
    EXPECT_FALSE(mixer.IsPlaying(effects.front())) << "the oldest effect gave way";
    EXPECT_TRUE(mixer.IsPlaying(effects[1]));
    EXPECT_TRUE(mixer.IsPlaying(bgm)) << "the looping voice is never cut";
    mixer.Stop(bgm);
    EXPECT_FALSE(mixer.IsPlaying(bgm));
    mixer.Stop(bgm);  // an ended voice: ignored
    EXPECT_FALSE(mixer.IsPlaying(12345));
}

TEST_F(MixerAudioTest, TheWindowsHoldLeavesTheEnginesPausesAlone) {
    MixerAudio mixer;
    ASSERT_TRUE(mixer.ok()) << mixer.error();
    engine::AudioClipPtr clip = Tone("bgm");
    engine::VoiceId a = mixer.Play({clip, true, 1, 0});
    engine::VoiceId b = mixer.Play({clip, false, 1, 0});
    mixer.Pause(a);
    // Mix_Paused(-1) counts the paused channels. Here that is a alone; the hold adds b for 2, and
    // c, started during the hold, makes 3. Lifting the hold frees b and c but leaves a, for 1.
    EXPECT_EQ(Mix_Paused(-1), 1);
    mixer.PauseAll(true);
    EXPECT_EQ(Mix_Paused(-1), 2);
    engine::VoiceId c = mixer.Play({clip, false, 1, 0});
    EXPECT_EQ(Mix_Paused(-1), 3) << "a sound started while away waits too";
    mixer.PauseAll(false);
    EXPECT_EQ(Mix_Paused(-1), 1) << "the engine's own pause stays";
    mixer.Resume(a);
    EXPECT_EQ(Mix_Paused(-1), 0);
    EXPECT_TRUE(mixer.IsPlaying(a) && mixer.IsPlaying(b) && mixer.IsPlaying(c));
}

TEST_F(MixerAudioTest, ConvertedClipsGoWithTheirClipsAndTheEnginePlaysThroughIt) {
    auto owned = std::make_unique<MixerAudio>();
    ASSERT_TRUE(owned->ok()) << owned->error();
    // Taken before the mixer moves into the audio system. The object itself stays where it is, so
    // the reference holds for as long as audio lives.
    MixerAudio& mixer = *owned;
    engine::Engine e;
    engine::AudioSystem audio(e, std::move(owned));
    engine::AudioClipPtr first = Tone("1"), second = Tone("3");
    audio.PlayOneShot2D(first);
    audio.PlayOneShot2D(first);
    EXPECT_EQ(mixer.cachedClips(), 1u) << "converted once";
    // PlayOneShot2D's result is not used here; the test relies on a new mixer numbering its voices
    // from 1.
    EXPECT_TRUE(mixer.IsPlaying(1));
    EXPECT_TRUE(mixer.IsPlaying(2));
    // Both voices end before the clip is released, so nothing is still playing its samples when
    // the converted copy is expected to go.
    mixer.Stop(1);
    mixer.Stop(2);
    first.reset();  // unloaded
    audio.PlayOneShot2D(second);
    // The second clip has been converted by now, so a count of 1 means the first one's copy was
    // dropped; keeping it would give 2.
    EXPECT_EQ(mixer.cachedClips(), 1u) << "only the clip still loaded is held";
}

TEST_F(MixerAudioTest, NoDeviceIsAQuietBackEndWithItsReason) {
    // Replaces the dummy driver that SetUp chose; TearDown clears the variable whatever its value.
    setenv("SDL_AUDIODRIVER", "no-such-driver", 1);
    MixerAudio mixer;
    EXPECT_FALSE(mixer.ok());
    EXPECT_FALSE(mixer.error().empty());
    EXPECT_EQ(mixer.Play({Tone("bgm"), true, 1, 0}), engine::kNoVoice);
    mixer.PauseAll(true);
    EXPECT_FALSE(mixer.IsPlaying(1));
}

}  // namespace
}  // namespace desktop
