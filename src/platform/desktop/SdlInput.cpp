/*
 * Maps one SDL event at a time to engine input or a window signal. Key, mouse and finger events
 * are queued into the caller's input object and yield no signal, while quit and window events
 * return a signal and queue nothing. Two pieces of state last between calls: whether the left
 * mouse button is held, and which pointer id each touching finger has. Both rely on events
 * arriving in the order SDL reported them, since a move or release is read against the press
 * before it.
 */
#include "platform/desktop/SdlInput.h"

#include "platform/desktop/DesktopWindow.h"

namespace desktop {

// Scancodes name physical key positions, so the W, A, S and D cases keep their place on the
// keyboard whatever layout the player uses.
std::optional<engine::KeyCode> KeyFromScancode(SDL_Scancode scancode) {
    using engine::KeyCode;
    switch (scancode) {
        case SDL_SCANCODE_A:
            return KeyCode::A;
        case SDL_SCANCODE_D:
            return KeyCode::D;
        case SDL_SCANCODE_S:
            return KeyCode::S;
        case SDL_SCANCODE_W:
            return KeyCode::W;
        case SDL_SCANCODE_LEFT:
            return KeyCode::LeftArrow;
        case SDL_SCANCODE_RIGHT:
            return KeyCode::RightArrow;
        case SDL_SCANCODE_UP:
            return KeyCode::UpArrow;
        case SDL_SCANCODE_DOWN:
            return KeyCode::DownArrow;
        case SDL_SCANCODE_SPACE:
            return KeyCode::Space;
        case SDL_SCANCODE_RETURN:
            return KeyCode::Return;
        // The phone's back button: the game's pause.
        case SDL_SCANCODE_ESCAPE:
        case SDL_SCANCODE_AC_BACK:
            return KeyCode::Escape;
        default:
            return std::nullopt;
    }
}

// Returns the id a finger already has, or records the lowest one not in use, so a finger's moves
// and release carry the id of its press.
int SdlInput::PointerIdFor(SDL_FingerID finger) {
    auto found = fingers_.find(finger);
    if (found != fingers_.end()) {
        return found->second;
    }
    int id = 0;
    // The map is ordered by finger, not by pointer id, so each clash restarts the scan with the
    // next id. With ids 0 and 2 taken, 0 clashes, then 1 passes a full scan and is returned.
    for (bool taken = true; taken;) {
        taken = false;
        for (const auto& [f, used] : fingers_) {
            if (used == id) {
                taken = true;
                ++id;
                break;
            }
        }
    }
    fingers_[finger] = id;
    return id;
}

WindowSignal SdlInput::Translate(const SDL_Event& event, const DesktopWindow& window,
                                 engine::Input& input) {
    using Phase = engine::PointerEvent::Phase;
    switch (event.type) {
        case SDL_QUIT:
            return WindowSignal::Quit;
        case SDL_WINDOWEVENT:
            if (event.window.windowID != window.windowId()) {
                break;
            }
            switch (event.window.event) {
                case SDL_WINDOWEVENT_CLOSE:
                    return WindowSignal::Quit;
                // A browser reports a page left for another tab or app as hidden.
                case SDL_WINDOWEVENT_FOCUS_LOST:
                case SDL_WINDOWEVENT_MINIMIZED:
                case SDL_WINDOWEVENT_HIDDEN:
                    return WindowSignal::FocusLost;
                case SDL_WINDOWEVENT_FOCUS_GAINED:
                case SDL_WINDOWEVENT_RESTORED:
                case SDL_WINDOWEVENT_SHOWN:
                    return WindowSignal::FocusGained;
                default:
                    break;
            }
            break;
        case SDL_KEYDOWN:
        case SDL_KEYUP:
            // A held key sends repeated key-downs; dropping them queues one press per hold.
            if (event.key.repeat) {
                break;
            }
            if (auto key = KeyFromScancode(event.key.keysym.scancode)) {
                input.QueueKey(*key, event.type == SDL_KEYDOWN);
            }
            break;
        case SDL_MOUSEBUTTONDOWN:
        case SDL_MOUSEBUTTONUP: {
            // Touches come as finger events; SDL's mouse copies of them are dropped.
            if (event.button.which == SDL_TOUCH_MOUSEID || event.button.button != SDL_BUTTON_LEFT) {
                break;
            }
            bool down = event.type == SDL_MOUSEBUTTONDOWN;
            // Only a change of state passes: a second press while held, or a release with no press
            // seen, queues nothing.
            if (down == mouse_down_) {
                break;
            }
            mouse_down_ = down;
            engine::PointerEvent p;
            p.pointerId = 0;
            p.phase = down ? Phase::Down : Phase::Up;
            p.position = window.WindowPointToEngine(static_cast<float>(event.button.x),
                                                    static_cast<float>(event.button.y));
            input.QueuePointer(p);
            break;
        }
        case SDL_MOUSEMOTION:
            if (event.motion.which == SDL_TOUCH_MOUSEID || !mouse_down_) {
                break;
            }
            input.QueuePointer({0, Phase::Move,
                                window.WindowPointToEngine(static_cast<float>(event.motion.x),
                                                           static_cast<float>(event.motion.y))});
            break;
        case SDL_FINGERDOWN:
        case SDL_FINGERMOTION:
        case SDL_FINGERUP: {
            engine::PointerEvent p;
            p.pointerId = PointerIdFor(event.tfinger.fingerId);
            p.phase = event.type == SDL_FINGERDOWN ? Phase::Down
                      : event.type == SDL_FINGERUP ? Phase::Up
                                                   : Phase::Move;
            // SDL gives finger positions as fractions of the window, not in the window coordinates
            // mouse events use, hence the separate conversion.
            p.position = window.TouchToEngine(event.tfinger.x, event.tfinger.y);
            input.QueuePointer(p);
            // The id is freed only after the Up carrying it is queued. If fingers 0 and 1 touch
            // and 0 lifts, the next finger gets 0 while the other keeps 1.
            if (event.type == SDL_FINGERUP) {
                fingers_.erase(event.tfinger.fingerId);
            }
            break;
        }
        default:
            break;
    }
    return WindowSignal::None;
}

}  // namespace desktop
