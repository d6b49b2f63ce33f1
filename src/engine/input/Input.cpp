/*
 * Turns queued key and pointer events into per-frame input state, and maps keys and pointer phases
 * to and from names. QueueKey and QueuePointer just append; BeginFrame replays the queues in
 * order, rebuilds the sets of keys pressed and released this frame, updates the held keys and then
 * eases both axes toward what those keys ask for. The getters read the result, which stays the
 * same until the next BeginFrame.
 */
#include "engine/input/Input.h"

#include <algorithm>
#include <cmath>

namespace engine {
namespace {

struct KeyName {
    KeyCode key;
    const char* name;
};

// Both lookups scan this table, so one entry serves both directions. KeyCode::None has no entry:
// it is named "none", which KeyCodeFromName does not read back.
constexpr KeyName kKeyNames[] = {
    {KeyCode::A, "a"},
    {KeyCode::D, "d"},
    {KeyCode::S, "s"},
    {KeyCode::W, "w"},
    {KeyCode::LeftArrow, "left"},
    {KeyCode::RightArrow, "right"},
    {KeyCode::UpArrow, "up"},
    {KeyCode::DownArrow, "down"},
    {KeyCode::Space, "space"},
    {KeyCode::Return, "return"},
    {KeyCode::Escape, "escape"},
};

struct PhaseName {
    PointerEvent::Phase phase;
    const char* name;
};

constexpr PhaseName kPhaseNames[] = {
    {PointerEvent::Phase::Down, "down"},
    {PointerEvent::Phase::Move, "move"},
    {PointerEvent::Phase::Up, "up"},
};

constexpr float kAxisSpeed = 3.0f;

float MoveToward(float value, float target, float step) {
    if (target != 0 && value != 0 && (target > 0) != (value > 0)) {
        value = 0;  // reversing snaps through zero
    }
    if (std::fabs(target - value) <= step) {
        return target;
    }
    return value + (target > value ? step : -step);
}

}  // namespace

const char* KeyCodeName(KeyCode key) {
    for (const KeyName& k : kKeyNames) {
        if (k.key == key) {
            return k.name;
        }
    }
    return "none";
}

std::optional<KeyCode> KeyCodeFromName(std::string_view name) {
    for (const KeyName& k : kKeyNames) {
        if (name == k.name) {
            return k.key;
        }
    }
    return std::nullopt;
}

std::optional<PointerEvent::Phase> PointerPhaseFromName(std::string_view name) {
    for (const PhaseName& p : kPhaseNames) {
        if (name == p.name) {
            return p.phase;
        }
    }
    return std::nullopt;
}

const char* PointerPhaseName(PointerEvent::Phase phase) {
    for (const PhaseName& p : kPhaseNames) {
        if (p.phase == phase) {
            return p.name;
        }
    }
    return "down";
}

void Input::QueueKey(KeyCode key, bool down) {
    queued_keys_.push_back({key, down});
}

void Input::QueuePointer(PointerEvent event) {
    queued_pointers_.push_back(event);
}

void Input::BeginFrame(float dt) {
    down_.clear();
    up_.clear();
    // Runs before the loops below, so it also sees the repeated presses and extra fingers they
    // ignore.
    if (onApply && (!queued_keys_.empty() || !queued_pointers_.empty())) {
        onApply(queued_keys_, queued_pointers_);
    }
    for (const KeyEvent& q : queued_keys_) {
        if (q.down) {
            // insert tells whether the key was new, so a repeated press of a held key is no second
            // down. A key pressed and released within one frame lands in both down_ and up_ but is
            // not held afterwards.
            if (held_.insert(q.key).second) {
                down_.insert(q.key);
            }
        } else if (held_.erase(q.key) > 0) {
            up_.insert(q.key);
        }
    }
    queued_keys_.clear();
    pointer_events_.clear();
    for (const PointerEvent& e : queued_pointers_) {
        // With multi-touch off only the first finger counts, as on the phone.
        if (!multiTouchEnabled && e.pointerId != 0) {
            continue;
        }
        pointer_events_.push_back(e);
        mouse_position_ = e.position;
    }
    queued_pointers_.clear();
    float step = kAxisSpeed * dt;
    // Must follow the key loop, because GetAxisRaw reads held_. It knows both names, so the
    // optional is never empty here.
    horizontal_ = MoveToward(horizontal_, *GetAxisRaw("Horizontal"), step);
    vertical_ = MoveToward(vertical_, *GetAxisRaw("Vertical"), step);
}

float Input::Raw(KeyCode negative, KeyCode negativeAlt, KeyCode positive,
                 KeyCode positiveAlt) const {
    // Opposite keys cancel to 0, and both keys of one side still count as 1.
    float v = 0;
    if (GetKey(negative) || GetKey(negativeAlt)) {
        v -= 1;
    }
    if (GetKey(positive) || GetKey(positiveAlt)) {
        v += 1;
    }
    return v;
}

std::optional<float> Input::GetAxisRaw(std::string_view axis) const {
    if (axis == "Horizontal") {
        return Raw(KeyCode::A, KeyCode::LeftArrow, KeyCode::D, KeyCode::RightArrow);
    }
    if (axis == "Vertical") {
        return Raw(KeyCode::S, KeyCode::DownArrow, KeyCode::W, KeyCode::UpArrow);
    }
    return std::nullopt;
}

std::optional<float> Input::GetAxis(std::string_view axis) const {
    if (axis == "Horizontal") {
        return horizontal_;
    }
    if (axis == "Vertical") {
        return vertical_;
    }
    return std::nullopt;
}

}  // namespace engine
