#pragma once
// A back end that plays nothing and records every call with the time it came, for tests
// and headless runs. Voices end when their clip's length has passed in the given time
// (unscaled game time, as the mixer's clock would), paused time not counted.

#include <string>
#include <vector>

#include "engine/audio/AudioBackend.h"
#include "engine/time/Time.h"

namespace engine {

struct AudioRecord {
    enum class Kind { Play, Stop, Pause, Resume, Volume };
    Kind kind = Kind::Play;
    double time = 0;  // unscaled seconds
    VoiceId voice = kNoVoice;
    std::string clip;  // the clip's name
    bool loop = false;
    float volume = 0, pan = 0;
};

class NullAudioBackend : public AudioBackend {
public:
    explicit NullAudioBackend(const Time& time) : time_(time) {}

    VoiceId Play(const VoiceParams& params) override;
    void Stop(VoiceId voice) override;
    void Pause(VoiceId voice) override;
    void Resume(VoiceId voice) override;
    void SetVolume(VoiceId voice, float volume, float pan) override;
    bool IsPlaying(VoiceId voice) const override;

    const std::vector<AudioRecord>& records() const { return records_; }
    // The plays only, in order.
    std::vector<AudioRecord> Plays() const;
    void ClearRecords() { records_.clear(); }

private:
    struct Voice {
        VoiceId id;
        AudioClipPtr clip;
        bool loop;
        double started;       // when it last started or resumed
        double playedBefore;  // seconds played before that
        bool paused = false;
        bool stopped = false;
    };
    Voice* Find(VoiceId id);
    const Voice* Find(VoiceId id) const;
    void Note(AudioRecord::Kind kind, const Voice& voice, float volume = 0, float pan = 0);

    const Time& time_;
    std::vector<Voice> voices_;
    std::vector<AudioRecord> records_;
    VoiceId next_ = 1;
};

}  // namespace engine
