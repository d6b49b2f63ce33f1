#pragma once
// Input state of the current frame. The platform queues raw events between frames;
// the engine applies them at the start of the next frame, so "down this frame" holds
// for exactly one frame and headless runs can feed input deterministically.

#include <functional>
#include <optional>
#include <set>
#include <string_view>
#include <vector>

#include "engine/core/Math.h"

namespace engine {

enum class KeyCode {
    None,
    A,
    D,
    S,
    W,
    LeftArrow,
    RightArrow,
    UpArrow,
    DownArrow,
    Space,
    Return,
    Escape
};

// "a", "d", "left", "space", ... as scripts name keys; nullopt for an unknown name.
std::optional<KeyCode> KeyCodeFromName(std::string_view name);
// The name KeyCodeFromName reads back; "none" for a key without one.
const char* KeyCodeName(KeyCode key);

struct PointerEvent {
    enum class Phase { Down, Move, Up };
    int pointerId = 0;
    Phase phase = Phase::Down;
    Vector2 position;  // screen pixels, origin bottom left
};

// "down", "move" or "up" as scripts and recordings name a phase; nullopt for another name.
std::optional<PointerEvent::Phase> PointerPhaseFromName(std::string_view name);
// The name PointerPhaseFromName reads back.
const char* PointerPhaseName(PointerEvent::Phase phase);

struct KeyEvent {
    KeyCode key = KeyCode::None;
    bool down = true;
};

class Input {
public:
    // Platform side: queued until the next frame starts.
    void QueueKey(KeyCode key, bool down);
    void QueuePointer(PointerEvent event);

    // Engine side: applies the queue; `dt` moves the smoothed axes.
    void BeginFrame(float dt);

    bool GetKey(KeyCode key) const { return held_.count(key) > 0; }
    bool GetKeyDown(KeyCode key) const { return down_.count(key) > 0; }
    bool GetKeyUp(KeyCode key) const { return up_.count(key) > 0; }
    bool anyKeyDown() const { return !down_.empty(); }

    // "Horizontal" (A/D, left/right arrows) and "Vertical" (S/W, down/up arrows).
    // Raw is -1, 0 or 1; the smoothed value moves toward it at 3 units per second and
    // snaps to 0 when the direction reverses. Unknown axis names answer nullopt.
    std::optional<float> GetAxis(std::string_view axis) const;
    std::optional<float> GetAxisRaw(std::string_view axis) const;

    // Pointer events delivered this frame, in order.
    const std::vector<PointerEvent>& pointerEvents() const { return pointer_events_; }
    Vector2 mousePosition() const { return mouse_position_; }
    bool multiTouchEnabled = true;

    // Sees every queued event as BeginFrame applies it, whoever queued it (a recorder
    // writes them down with the frame number).
    std::function<void(const std::vector<KeyEvent>&, const std::vector<PointerEvent>&)> onApply;

private:
    float Raw(KeyCode negative, KeyCode negativeAlt, KeyCode positive, KeyCode positiveAlt) const;

    std::vector<KeyEvent> queued_keys_;
    std::vector<PointerEvent> queued_pointers_;
    std::set<KeyCode> held_, down_, up_;
    std::vector<PointerEvent> pointer_events_;
    Vector2 mouse_position_;
    float horizontal_ = 0, vertical_ = 0;
};

}  // namespace engine
