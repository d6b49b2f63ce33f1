#pragma once
// A player for headless runs (--autoplay). It looks at what the screen shows, the hero
// and the monsters on the strip by their HP bars as drawn, and taps the left or right half of
// the screen toward the nearest monster in reach, with a human's reaction time and tap
// rate. Its taps go into the engine's input like a finger's, so they reach the hero
// through the tap areas of the combat HUD. It never reads the fight's inner state
// (lists, timers, hit points as numbers).

#include <cstdint>
#include <vector>

#include "autoplay/FightView.h"
#include "engine/core/Random.h"
#include "engine/loop/Engine.h"

namespace autoplay {

class Autoplay {
public:
    struct Settings {
        float reactionMin = 0.20f;  // seconds from seeing a monster in reach to the tap
        float reactionMax = 0.35f;
        float tapGapMin = 0.15f;  // seconds between two taps on the same side
        float tapGapMax = 0.22f;
        float turnGap = 0.5f;        // seconds a swing is watched before turning to the other side
        float notice = 2.2f;         // world units: a monster this near gets the player ready
        float strike = 1.5f;         // world units: a monster this near is within a hop
        float pressSeconds = 0.06f;  // how long a finger stays down
        uint32_t seed = 20261224;
    };

    Autoplay(engine::Engine& engine, Settings settings);
    explicit Autoplay(engine::Engine& engine) : Autoplay(engine, Settings{}) {}
    ~Autoplay();
    Autoplay(const Autoplay&) = delete;
    Autoplay& operator=(const Autoplay&) = delete;

    // Taps made so far, for the log and the tests.
    int taps() const { return taps_; }
    // The screen size taps are placed on (the UI's, 1080 x 1920 at first).
    void SetScreenSize(float width, float height) {
        width_ = width;
        height_ = height;
    }

private:
    // What the screen shows: the hero's x and the x of each living monster in the
    // camera's view.
    struct View {
        bool heroShown = false;
        float heroX = 0;
        std::vector<float> monsters;
    };
    // Fills view_ from what is drawn (its lists kept from frame to frame, so a look
    // allocates nothing once warm).
    const View& Look();
    void OnFrame();
    // False when something other than the tap areas lies under the tap (a panel).
    bool Tap(int direction);
    float Draw(float min, float max) { return random_.RangeFloat(min, max); }

    engine::Engine& engine_;
    Settings settings_;
    engine::Random random_;
    engine::Engine::HookId hook_ = 0;
    float width_ = 1080, height_ = 1920;
    double planned_at_ = -1;  // when the next tap is due; < 0 none planned
    engine::Vector2 last_point_;
    double release_at_ = -1;   // when the finger lifts; < 0 not pressed
    double next_allowed_ = 0;  // earliest time of the next tap on the same side
    double last_tap_ = -1;     // when the last tap went
    int last_side_ = 0;
    int taps_ = 0;
    View view_;
    FightView fight_;
};

}  // namespace autoplay
