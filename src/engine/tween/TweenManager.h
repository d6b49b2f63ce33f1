#pragma once
// Tweens: values of transforms, colours or anything with a setter driven from where they
// are towards an end value over a duration, along an easing curve, once per frame in the
// engine's Tweens phase.
//
// - A tween reads its start value when it starts (after its delay), so a delayed tween
//   continues from wherever earlier tweens left the value.
// - Its last value is exactly the end value, and then its on-complete callback runs.
// - Targets are held by id: a tween whose target is destroyed is killed silently, and a
//   callback never runs once its target or its owner is gone.
// - A tween made before the Tweens phase advances in that same frame; one made inside
//   the phase (in a callback) starts with the next frame.

#include <array>
#include <cstdint>
#include <deque>
#include <functional>
#include <string_view>

#include "engine/core/Math.h"
#include "engine/core/Object.h"
#include "engine/core/Ref.h"
#include "engine/tween/ColorTarget.h"
#include "engine/tween/Ease.h"

namespace engine {

class Engine;
class Transform;
class TweenManager;

// Never reused; 0 is no tween.
using TweenId = uint64_t;
constexpr TweenId kNoTween = 0;

enum class LoopType {
    Restart,  // every pass runs from the start value to the end value
    Yoyo,     // passes alternate forwards and backwards
};

// A handle for setting a tween up right after making it. Setters on a tween that has
// already ended do nothing. The handle points at its manager: keep the Id() to refer to
// the tween later.
class Tween {
public:
    Tween() = default;

    TweenId Id() const { return id_; }
    // Still running (possibly in its delay).
    bool IsActive() const;

    Tween& SetEase(Ease ease);
    // A name such as "OutBack"; an unknown name is logged and the easing kept.
    Tween& SetEase(std::string_view name);
    // Seconds before the tween starts.
    Tween& SetDelay(float seconds);
    // Number of passes; -1 loops for ever (such a tween never completes on its own).
    Tween& SetLoops(int loops, LoopType type = LoopType::Restart);
    // Advance by unscaled time, so the tween runs on while the game is slowed or paused.
    Tween& SetUnscaledTime(bool unscaled = true);
    // Runs once, when the tween ends by reaching its end or by Complete. When `owner` is
    // given, the callback is skipped if the owner is gone by then.
    Tween& OnComplete(std::function<void()> callback, Ref<Object> owner = {});

private:
    friend class TweenManager;
    Tween(TweenManager* manager, TweenId id) : manager_(manager), id_(id) {}

    TweenManager* manager_ = nullptr;
    TweenId id_ = kNoTween;
};

class TweenManager {
public:
    // Not attached to a frame loop: call Advance yourself.
    TweenManager() = default;
    // Advances in `engine`'s Tweens phase by the frame's scaled (or unscaled) delta time.
    // The engine must outlive the manager.
    explicit TweenManager(Engine& engine);
    ~TweenManager();
    TweenManager(const TweenManager&) = delete;
    TweenManager& operator=(const TweenManager&) = delete;

    // World position.
    Tween Move(Transform& target, Vector3 to, float duration);
    Tween LocalMove(Transform& target, Vector3 to, float duration);
    // Local x or y alone; the other coordinates stay free for other tweens.
    Tween LocalMoveX(Transform& target, float to, float duration);
    Tween LocalMoveY(Transform& target, float to, float duration);
    Tween Scale(Transform& target, Vector3 to, float duration);
    // `target` must be an engine object (a component) as well as a colour target.
    Tween ColorTo(ColorTarget& target, Color to, float duration);
    // Alpha alone; the colour channels stay free.
    Tween Fade(ColorTarget& target, float alpha, float duration);
    // Calls `setter` with values from `from` to `to`. With a `target`, the tween dies
    // with it and KillTarget finds it.
    Tween Float(float from, float to, float duration, std::function<void(float)> setter,
                Ref<Object> target = {});

    // Jumps to the end value, ends the tween and, when `callComplete`, runs its callback.
    // False when no such tween is running.
    bool Complete(TweenId id, bool callComplete = true);
    // Ends the tween where it is, without its callback.
    bool Kill(TweenId id);
    // Ends every tween of `target` (completing them first when `complete`); the number.
    int KillTarget(const Object& target, bool complete = false);
    // Ends every tween without its callback (a new game starts on the same manager).
    void KillAll();

    bool IsActive(TweenId id) const;
    // Running tweens, delayed ones included; with a target, only that target's.
    int ActiveCount() const;
    int ActiveCount(const Object& target) const;

    // Moves every tween on by `scaledSeconds`, or `unscaledSeconds` for unscaled ones.
    void Advance(float scaledSeconds, float unscaledSeconds);

private:
    friend class Tween;

    enum class Kind { Position, LocalPosition, LocalX, LocalY, LocalScale, Color, Alpha, Float };
    using Values = std::array<float, 4>;

    struct Record {
        TweenId id = kNoTween;
        Kind kind = Kind::Float;
        ObjectId target = kNoObject;  // kNoObject: a free float tween
        Values from{}, to{};
        float duration = 0;
        float delay = 0;    // seconds left before it starts
        float elapsed = 0;  // seconds into the current pass
        int loops = 1;
        int passesDone = 0;
        LoopType loopType = LoopType::Restart;
        Ease ease = kDefaultEase;
        bool unscaled = false;
        bool started = false;
        bool ended = false;
        std::function<void(float)> setter;
        std::function<void()> onComplete;
        ObjectId owner = kNoObject;
    };

    Tween Make(Kind kind, ObjectId target, Values to, float duration);
    Record* Find(TweenId id);
    const Record* Find(TweenId id) const;
    static int Channels(Kind kind);
    bool TargetAlive(const Record& r) const;
    // Reads or writes the tweened channels of the target; false when it is gone.
    bool Read(const Record& r, Values& out) const;
    bool Write(const Record& r, const Values& v) const;
    void Step(size_t index, float seconds);
    // Ends the tween at `index` at its final value, then maybe runs its callback.
    void Finish(size_t index, bool callComplete);
    // Ended tweens are swept only when no pass over the list is under way, so callbacks
    // may start, complete or kill tweens at any time.
    void EndPass();

    // A deque: starting a tween (say, in a setter or callback) must not move the others.
    // The first count_ records are the tweens; those after them are spent ones kept
    // empty for reuse, so a busy fight does not free and allocate the deque's blocks.
    std::deque<Record> tweens_;
    size_t count_ = 0;
    TweenId next_id_ = 1;
    int passes_ = 0;  // nested passes over tweens_ (a callback may start another)
    Engine* engine_ = nullptr;
    uint64_t hook_ = 0;
};

}  // namespace engine
