/*
 * Plays sources through an AudioSystem whose back end records the commands it gets along with the
 * engine's time, and checks those records. Time moves only when a test runs frames, through
 * Seconds or engine.Frame. The fixture starts with one camera that holds an enabled listener, so
 * sounds are heard until a test disables it or adds another.
 */
#include <gtest/gtest.h>

#include "engine/audio/AudioListener.h"
#include "engine/audio/AudioSource.h"
#include "engine/audio/AudioSystem.h"
#include "engine/audio/NullAudioBackend.h"
#include "engine/core/Scene.h"

namespace engine {
namespace {

using Kind = AudioRecord::Kind;

AudioClipPtr Clip(const char* name, double seconds) {
    auto clip = std::make_shared<AudioClip>();
    clip->name = name;
    clip->channels = 1;
    clip->frequency = 1000;
    // With one channel and 1000 frames a second, the sample count alone sets the length: 0.5 s is
    // 500 samples, all zero.
    clip->samples.resize(static_cast<size_t>(seconds * 1000));
    return clip;
}

class AudioSystemTest : public ::testing::Test {
protected:
    AudioSystemTest() {
        auto backend = std::make_unique<NullAudioBackend>(engine.time());
        // Taken before the move, since AudioSystem owns the back end from then on. The pointer is
        // good only until SetBackend replaces that back end.
        null = backend.get();
        audio = std::make_unique<AudioSystem>(engine, std::move(backend));
        camera = &engine.scene().CreateGameObject("Camera");
        camera->AddComponent<AudioListener>();
    }
    ~AudioSystemTest() override {
        // Members are destroyed in reverse order, so audio would go before the engine and its
        // scene. Destroying the objects here lets the sources and listeners go while the audio
        // system still exists.
        while (!engine.scene().roots().empty()) {
            engine.scene().DestroyImmediate(*engine.scene().roots().back());
        }
    }
    // Adding 0.5 rounds to the nearest frame, so a product just below a whole number does not lose
    // one.
    void Seconds(double s) { engine.Run(static_cast<int64_t>(s * 60 + 0.5)); }

    Engine engine;
    NullAudioBackend* null = nullptr;
    std::unique_ptr<AudioSystem> audio;
    GameObject* camera = nullptr;
};

TEST_F(AudioSystemTest, MusicLoopsPausesResumesAndStopsWithTheTimesRecorded) {
    auto& music = engine.scene().CreateGameObject("Music").AddComponent<AudioSource>();
    music.clip = Clip("bgm", 0.5);
    music.loop = true;
    Seconds(1);
    music.Play();
    Seconds(2);  // longer than the clip: a looping voice goes on
    EXPECT_TRUE(music.isPlaying());
    music.Pause();
    EXPECT_FALSE(music.isPlaying());
    EXPECT_TRUE(music.isPaused());
    Seconds(1);
    music.UnPause();
    music.SetVolume(0.25f);
    Seconds(1);
    music.Stop();
    EXPECT_FALSE(music.isPlaying());
    music.UnPause();  // nothing to resume

    const auto& r = null->records();
    // Five records and not six: the UnPause after Stop leaves none. The times add up from the
    // steps above: 1, 1 + 2 = 3, 3 + 1 = 4 and 4 + 1 = 5.
    ASSERT_EQ(r.size(), 5u);
    EXPECT_EQ(r[0].kind, Kind::Play);
    EXPECT_EQ(r[0].clip, "bgm");
    EXPECT_TRUE(r[0].loop);
    EXPECT_NEAR(r[0].time, 1, 1e-6);
    EXPECT_EQ(r[1].kind, Kind::Pause);
    EXPECT_NEAR(r[1].time, 3, 1e-6);
    EXPECT_EQ(r[2].kind, Kind::Resume);
    EXPECT_NEAR(r[2].time, 4, 1e-6);
    EXPECT_EQ(r[3].kind, Kind::Volume);
    EXPECT_FLOAT_EQ(r[3].volume, 0.25f);
    EXPECT_EQ(r[4].kind, Kind::Stop);
    EXPECT_NEAR(r[4].time, 5, 1e-6);
}

TEST_F(AudioSystemTest, AOnceSourceEndsAfterItsClipWithPausedTimeNotCounted) {
    auto& source = engine.scene().CreateGameObject("Effect").AddComponent<AudioSource>();
    source.clip = Clip("hit", 1.0);
    source.Play();
    Seconds(0.5);
    source.Pause();
    Seconds(2);
    source.UnPause();
    // 0.5 + 0.4 = 0.9 s of the 1 s clip has now played; the next 0.2 s takes it past the end. Had
    // the 2 s pause counted, it would be over already.
    Seconds(0.4);
    EXPECT_TRUE(source.isPlaying());
    Seconds(0.2);
    EXPECT_FALSE(source.isPlaying());
}

TEST_F(AudioSystemTest, OnlyTheLastEnabledListenerHearsAndPositionedSoundsFade) {
    GameObject& far = engine.scene().CreateGameObject("FarCamera");
    far.transform().SetPosition({100, 0, 0});
    far.AddComponent<AudioListener>();  // enabled last: this one hears
    auto clip = Clip("2", 1);

    audio->PlayClipAtPoint(clip, {110, 0, 0});  // 10 units to the right of the listener
    camera->GetComponent<AudioListener>()->SetEnabled(false);
    far.GetComponent<AudioListener>()->SetEnabled(false);
    audio->PlayOneShot2D(clip);  // nobody hears
    camera->GetComponent<AudioListener>()->SetEnabled(true);
    audio->PlayOneShot2D(clip, 0.5f);
    audio->PlayClipAtPoint(clip, {0, 0.5f, 0});  // within the minimum distance

    auto plays = null->Plays();
    ASSERT_EQ(plays.size(), 4u);
    // The volume is 1 / distance, so 10 units give 0.1. The pan is the sideways offset over 500.
    EXPECT_FLOAT_EQ(plays[0].volume, 0.1f);
    EXPECT_FLOAT_EQ(plays[0].pan, 10.0f / 500);
    EXPECT_FALSE(plays[0].loop);
    // A sound that nobody hears is still passed on, at volume 0, which is why there are four
    // plays.
    EXPECT_FLOAT_EQ(plays[1].volume, 0);
    EXPECT_FLOAT_EQ(plays[2].volume, 0.5f);
    // At a distance of 0.5 the rule would give 1 / 0.5 = 2, but the volume is held at 1.
    EXPECT_FLOAT_EQ(plays[3].volume, 1);
}

TEST_F(AudioSystemTest, MovingASourceOrDisablingItReachesTheBackEnd) {
    GameObject& go = engine.scene().CreateGameObject("Monster");
    auto& source = go.AddComponent<AudioSource>();
    source.clip = Clip("growl", 10);
    source.spatialBlend = 1;
    source.Play();
    go.transform().SetPosition({4, 0, 0});
    // The frame carries the new position to the back end; 4 units from the camera give 1 / 4 =
    // 0.25.
    engine.Frame();
    go.SetActive(false);
    source.Play();  // an inactive source does not start
    const auto& r = null->records();
    // Play, Volume and Stop; the Play on the inactive object adds no record.
    ASSERT_EQ(r.size(), 3u);
    EXPECT_EQ(r[1].kind, Kind::Volume);
    EXPECT_FLOAT_EQ(r[1].volume, 0.25f);
    EXPECT_EQ(r[2].kind, Kind::Stop);
    EXPECT_FALSE(source.isPlaying());
}

TEST_F(AudioSystemTest, ANewBackEndTakesOverThePlayingMusic) {
    auto& music = engine.scene().CreateGameObject("Music").AddComponent<AudioSource>();
    music.clip = Clip("bgm", 1);
    music.loop = true;
    music.Play();
    auto replacement = std::make_unique<NullAudioBackend>(engine.time());
    NullAudioBackend* second = replacement.get();
    // From here on the fixture's null pointer must not be used. The test reads only the new back
    // end, which is told to play the music although Play is not called again.
    audio->SetBackend(std::move(replacement));  // the old one is gone
    ASSERT_EQ(second->Plays().size(), 1u);
    EXPECT_EQ(second->Plays()[0].clip, "bgm");
    EXPECT_TRUE(music.isPlaying());
}

}  // namespace
}  // namespace engine
