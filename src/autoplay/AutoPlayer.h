#pragma once
// The automatic player of --autoplay, attached to a running application from where the
// program is put together (the desktop and browser mains): the fight's taps and the
// panels' buttons, both through the engine's input as a finger's, both from what the
// screen shows. Nothing below it knows it is there.

#include "autoplay/Autoplay.h"
#include "autoplay/AutoplayPanels.h"

namespace luagame {
class Application;
}

namespace autoplay {

class AutoPlayer {
public:
    // `app` outlives the player.
    explicit AutoPlayer(luagame::Application& app);
    AutoPlayer(const AutoPlayer&) = delete;
    AutoPlayer& operator=(const AutoPlayer&) = delete;

    const Autoplay& fight() const { return fight_; }
    const AutoplayPanels& panels() const { return panels_; }

private:
    Autoplay fight_;
    AutoplayPanels panels_;
};

}  // namespace autoplay
