#pragma once
// The autoplay's eyes and finger on the game's panels. It reads what the screen shows:
// the buttons in front (a button counts when a tap on its middle would reach it) and
// their labels, and after a human's reading time taps one through the engine's pointer
// input, as a finger would. Which one, by the words of the content's play guide (read
// from the game's scripts when first needed, again after they are reloaded): a button
// that leads on (in the demo the video that revives, which the game offers once a life,
// Play, Fight, Resume, Restart), else an offer: the skills that strike, then the stronger
// attacks, then what keeps the hero alive; when the hero's HP bar is low, healing and
// defence first; what it took since the last restart only after the fresh ones; else any
// at random. It leaves the buttons the guide names alone (settings, the leaderboard, the
// way back to the main menu, closing). Where a screen offers role cards to drop on bonus areas, it
// first drags a card from the strip onto the area whose bonus it prefers (by the same
// rule), then taps on.

#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "autoplay/FightView.h"
#include "autoplay/PlayWords.h"
#include "engine/core/Math.h"
#include "engine/core/Random.h"
#include "engine/loop/Engine.h"

struct lua_State;

namespace autoplay {

class AutoplayPanels {
public:
    struct Settings {
        float readMin = 0.6f;  // seconds from a panel's buttons showing to the tap
        float readMax = 1.2f;
        float pressSeconds = 0.08f;
        uint32_t seed = 20261225;
    };

    // The game's scripts now, where the play guide is read: their Lua state (null while
    // there is none) and a number that changes whenever they start again (a reload).
    struct ScriptsNow {
        lua_State* state = nullptr;
        int start = 0;
    };
    using Scripts = std::function<ScriptsNow()>;

    AutoplayPanels(engine::Engine& engine, Scripts scripts, Settings settings);
    AutoplayPanels(engine::Engine& engine, Scripts scripts)
        : AutoplayPanels(engine, std::move(scripts), Settings{}) {}
    ~AutoplayPanels();
    AutoplayPanels(const AutoplayPanels&) = delete;
    AutoplayPanels& operator=(const AutoplayPanels&) = delete;

    // Buttons tapped so far and how many of them asked for the revive video.
    int taps() const { return taps_; }
    int revives() const { return revives_; }

    // A button on screen: its label and the middle in screen pixels (origin lower left).
    struct Shown {
        std::string label;
        engine::Vector2 point;
    };
    // The labelled buttons in front, in drawing order.
    std::vector<Shown> Look() const;
    // The same into `shown`, reusing its entries, so a look allocates nothing once warm.
    void Look(std::vector<Shown>& shown) const;
    // What the player keeps in mind while choosing.
    struct Mind {
        float health = 1;                // the share of the hero's HP bar last seen
        std::vector<std::string> taken;  // the offers taken since the last restart
    };
    // The one a player picks among `shown` by `words`, or -1. `draw` picks among equal
    // offers.
    static int Choose(const std::vector<Shown>& shown, uint32_t draw, const Mind& mind,
                      const PlayWords& words);
    // A card to drag before the fight: from a card of the strip to a bonus area.
    struct Drag {
        engine::Vector2 from, to;
        std::string label;  // the bonus written over the area
    };
    // The drag a player would make on this screen, or none (no cards, or one dropped).
    std::optional<Drag> LookForDrag(uint32_t draw) const;
    // The share of the hero's HP bar on screen: 1 full, 0 when he lies dead; 1 when no
    // hero is shown.
    float HeroHealth();

private:
    void OnFrame();
    // The guide's words for the scripts running now, or null (the error logged once).
    const PlayWords* Words();

    engine::Engine& engine_;
    Scripts scripts_;
    Settings settings_;
    engine::Random random_;
    engine::Engine::HookId hook_ = 0;
    std::string seen_;          // the labels last seen, joined; a change is a new screen
    std::vector<Shown> shown_;  // kept from frame to frame with the joined labels
    std::string labels_;
    double planned_at_ = -1;  // when the tap on the current screen is due
    double release_at_ = -1;
    engine::Vector2 last_point_;
    int taps_ = 0;
    int revives_ = 0;
    Mind mind_;
    // A drag in progress: its pointer events, one a frame; the next one to send.
    std::vector<engine::PointerEvent> gesture_;
    size_t gesture_at_ = 0;
    FightView fight_;
    // The words and the Lua state they were read from.
    std::optional<PlayWords> words_;
    ScriptsNow words_from_;
    bool words_read_ = false;
};

}  // namespace autoplay
