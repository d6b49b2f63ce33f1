#pragma once
// Turns SDL's events into the engine's input: the mouse and touches as pointer events
// in the engine's screen space, the game's keys, and what the window itself tells (quit,
// focus). Mouse moves count only while a button is held, as a finger on the phone.

#include <SDL.h>

#include <map>
#include <optional>

#include "engine/input/Input.h"

namespace desktop {

class DesktopWindow;

enum class WindowSignal { None, Quit, FocusLost, FocusGained };

// The engine key of an SDL key, or nullopt for a key the game does not use.
std::optional<engine::KeyCode> KeyFromScancode(SDL_Scancode scancode);

class SdlInput {
public:
    // Queues what `event` means for the game into `input`; returns what it says about the
    // window.
    WindowSignal Translate(const SDL_Event& event, const DesktopWindow& window,
                           engine::Input& input);

private:
    int PointerIdFor(SDL_FingerID finger);

    bool mouse_down_ = false;
    // Each finger keeps the lowest free pointer id while it touches.
    std::map<SDL_FingerID, int> fingers_;
};

}  // namespace desktop
