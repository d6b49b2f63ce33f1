/*
 * Animates positions, scales, colours, alphas and plain floats over time. The factory methods
 * append a record through Make and hand back a Tween, a handle whose calls look the record up by
 * id again each time. A frame hook calls Advance, which runs Step on each record: delay, start
 * value, elapsed time, easing, then Write to the target. Tweens that are over are only flagged as
 * ended; EndPass sweeps them out when the outermost pass closes, so indexes hold while callbacks
 * start, kill or complete other tweens. The live part of tweens_ is its first count_ records, and
 * the spent ones behind it are reused.
 */
#include "engine/tween/TweenManager.h"

#include <algorithm>
#include <cstddef>
#include <string>

#include "engine/core/Transform.h"
#include "engine/log/Log.h"
#include "engine/loop/Engine.h"

namespace engine {

// True until the tween is flagged as ended, even if the sweep has not removed its record yet. From
// then on the handle's setters find nothing and change nothing.
bool Tween::IsActive() const {
    return manager_ && manager_->IsActive(id_);
}

// The eased value is worked out afresh from the elapsed time in each step, so changing the curve
// of a tween under way makes its value jump to the new curve at the next step.
Tween& Tween::SetEase(Ease ease) {
    if (auto* r = manager_ ? manager_->Find(id_) : nullptr) {
        r->ease = ease;
    }
    return *this;
}

Tween& Tween::SetEase(std::string_view name) {
    if (std::optional<Ease> ease = EaseFromName(name)) {
        return SetEase(*ease);
    }
    Log::Warning("Tween: unknown easing \"" + std::string(name) + "\", easing left as it was");
    return *this;
}

Tween& Tween::SetDelay(float seconds) {
    if (auto* r = manager_ ? manager_->Find(id_) : nullptr) {
        // Step counts this field down before anything else, so a delay set on a tween already
        // moving pauses it where it is. Negative values become 0.
        r->delay = std::max(0.0f, seconds);
    }
    return *this;
}

Tween& Tween::SetLoops(int loops, LoopType type) {
    if (auto* r = manager_ ? manager_->Find(id_) : nullptr) {
        // Any negative count is stored as -1, which Step treats as endless; 0 is raised to 1. So
        // -5 gives -1, 0 gives 1 and 3 stays 3.
        r->loops = loops < 0 ? -1 : std::max(1, loops);
        r->loopType = type;
    }
    return *this;
}

Tween& Tween::SetUnscaledTime(bool unscaled) {
    if (auto* r = manager_ ? manager_->Find(id_) : nullptr) {
        r->unscaled = unscaled;
    }
    return *this;
}

// A later call replaces the earlier callback. Finish looks the owner up by id and drops the
// callback if that object is gone by then.
Tween& Tween::OnComplete(std::function<void()> callback, Ref<Object> owner) {
    if (auto* r = manager_ ? manager_->Find(id_) : nullptr) {
        r->onComplete = std::move(callback);
        r->owner = owner.Id();
    }
    return *this;
}

TweenManager::TweenManager(Engine& engine) : engine_(&engine) {
    // The hook captures this, so the destructor has to remove it before the manager goes away.
    // Both frame times are passed on because each record chooses between scaled and unscaled time.
    hook_ = engine.AddHook(FramePhase::Tweens, [this] {
        const Time& time = engine_->time();
        Advance(time.deltaTime, time.unscaledDeltaTime);
    });
}

TweenManager::~TweenManager() {
    if (engine_) {
        engine_->RemoveHook(hook_);
    }
}

Tween TweenManager::Move(Transform& target, Vector3 to, float duration) {
    return Make(Kind::Position, target.Id(), {to.x, to.y, to.z}, duration);
}

Tween TweenManager::LocalMove(Transform& target, Vector3 to, float duration) {
    return Make(Kind::LocalPosition, target.Id(), {to.x, to.y, to.z}, duration);
}

Tween TweenManager::LocalMoveX(Transform& target, float to, float duration) {
    return Make(Kind::LocalX, target.Id(), {to}, duration);
}

Tween TweenManager::LocalMoveY(Transform& target, float to, float duration) {
    return Make(Kind::LocalY, target.Id(), {to}, duration);
}

Tween TweenManager::Scale(Transform& target, Vector3 to, float duration) {
    return Make(Kind::LocalScale, target.Id(), {to.x, to.y, to.z}, duration);
}

Tween TweenManager::ColorTo(ColorTarget& target, Color to, float duration) {
    // Held by id like every target, so it has to be an engine object too.
    auto* object = dynamic_cast<Object*>(&target);
    if (!object) {
        Log::Error("Tween: a colour target that is not an engine object cannot be tweened");
        return {};
    }
    return Make(Kind::Color, object->Id(), {to.r, to.g, to.b, to.a}, duration);
}

Tween TweenManager::Fade(ColorTarget& target, float alpha, float duration) {
    auto* object = dynamic_cast<Object*>(&target);
    if (!object) {
        Log::Error("Tween: a colour target that is not an engine object cannot be faded");
        return {};
    }
    return Make(Kind::Alpha, object->Id(), {alpha}, duration);
}

Tween TweenManager::Float(float from, float to, float duration, std::function<void(float)> setter,
                          Ref<Object> target) {
    Tween handle = Make(Kind::Float, target.Id(), {to}, duration);
    // Make writes the new record at index count_ and then raises count_, so the record just made
    // is at count_ - 1.
    Record& r = tweens_[count_ - 1];
    r.from = {from};
    r.started = true;  // the start value is given, not read
    r.setter = std::move(setter);
    return handle;
}

// Only records the tween. The start value is read in its first step after the delay, and even a
// zero duration waits for a step, which leaves the caller time to set easing, loops and callback
// on the returned handle.
Tween TweenManager::Make(Kind kind, ObjectId target, Values to, float duration) {
    Record r;
    r.id = next_id_++;
    r.kind = kind;
    r.target = target;
    r.to = to;
    r.duration = std::max(0.0f, duration);
    const TweenId id = r.id;
    // Reuses a spent record behind the live ones before growing the container. The new record
    // lands behind the range a running pass has fixed, so a tween started from a callback first
    // moves in the next Advance.
    if (count_ < tweens_.size()) {
        tweens_[count_] = std::move(r);
    } else {
        tweens_.push_back(std::move(r));
    }
    ++count_;
    return Tween(this, id);
}

// Linear search over the live part, skipping ended records. The sweep moves records, so don't keep
// the pointer past an EndPass.
TweenManager::Record* TweenManager::Find(TweenId id) {
    const auto end = tweens_.begin() + static_cast<std::ptrdiff_t>(count_);
    auto it = std::find_if(tweens_.begin(), end,
                           [id](const Record& r) { return r.id == id && !r.ended; });
    return it == end ? nullptr : &*it;
}

const TweenManager::Record* TweenManager::Find(TweenId id) const {
    return const_cast<TweenManager*>(this)->Find(id);
}

// How many leading entries of Values a kind uses; Step interpolates just these.
int TweenManager::Channels(Kind kind) {
    switch (kind) {
        case Kind::Position:
        case Kind::LocalPosition:
        case Kind::LocalScale:
            return 3;
        case Kind::Color:
            return 4;
        case Kind::LocalX:
        case Kind::LocalY:
        case Kind::Alpha:
        case Kind::Float:
            return 1;
    }
    return 1;
}

bool TweenManager::TargetAlive(const Record& r) const {
    // A tween without a target, as a Float may be, counts as alive for as long as it runs.
    return r.target == kNoObject || ObjectTable::Resolve(r.target) != nullptr;
}

// Fetches the target's current value as the start value. A destroyed target resolves to null, the
// cast of null is null, and the result is false, just as for an object of the wrong type.
bool TweenManager::Read(const Record& r, Values& out) const {
    Object* object = ObjectTable::Resolve(r.target);
    if (r.kind == Kind::Color || r.kind == Kind::Alpha) {
        auto* c = dynamic_cast<ColorTarget*>(object);
        if (!c) {
            return false;
        }
        Color color = c->GetColor();
        out = r.kind == Kind::Color ? Values{color.r, color.g, color.b, color.a} : Values{color.a};
        return true;
    }
    auto* t = dynamic_cast<Transform*>(object);
    if (!t) {
        return false;
    }
    Vector3 v{};
    switch (r.kind) {
        case Kind::Position:
            v = t->position();
            break;
        case Kind::LocalPosition:
            v = t->localPosition();
            break;
        case Kind::LocalX:
            // A single-axis kind keeps its value in channel 0 whichever axis it is, matching the
            // one-entry target value from LocalMoveX and LocalMoveY.
            v = {t->localPosition().x};
            break;
        case Kind::LocalY:
            v = {t->localPosition().y};
            break;
        default:
            v = t->localScale();
            break;
    }
    out = {v.x, v.y, v.z};
    return true;
}

bool TweenManager::Write(const Record& r, const Values& v) const {
    if (r.kind == Kind::Float) {
        if (r.setter) {
            r.setter(v[0]);
        }
        return true;
    }
    Object* object = ObjectTable::Resolve(r.target);
    if (r.kind == Kind::Color || r.kind == Kind::Alpha) {
        auto* c = dynamic_cast<ColorTarget*>(object);
        if (!c) {
            return false;
        }
        // Read again at each write, so a fade changes alpha alone and keeps whatever colour
        // something else has set meanwhile.
        Color color = c->GetColor();
        if (r.kind == Kind::Color) {
            color = {v[0], v[1], v[2], v[3]};
        } else {
            color.a = v[0];
        }
        c->SetColor(color);
        return true;
    }
    auto* t = dynamic_cast<Transform*>(object);
    if (!t) {
        return false;
    }
    // Taken fresh so that an X tween and a Y tween can run on one transform together: each puts
    // back the other axis as it now stands.
    Vector3 local = t->localPosition();
    switch (r.kind) {
        case Kind::Position:
            t->SetPosition({v[0], v[1], v[2]});
            break;
        case Kind::LocalPosition:
            t->SetLocalPosition({v[0], v[1], v[2]});
            break;
        case Kind::LocalX:
            t->SetLocalPosition({v[0], local.y, local.z});
            break;
        case Kind::LocalY:
            t->SetLocalPosition({local.x, v[0], local.z});
            break;
        default:
            t->SetLocalScale({v[0], v[1], v[2]});
            break;
    }
    return true;
}

void TweenManager::Step(size_t index, float seconds) {
    Record& r = tweens_[index];
    if (r.ended) {
        return;
    }
    if (!TargetAlive(r)) {
        r.ended = true;
        return;
    }
    if (r.delay > 0) {
        // With 0.1 s of delay left and a step of 0.25 s, the delay becomes -0.15 and the remaining
        // 0.15 s goes into the motion.
        r.delay -= seconds;
        if (r.delay > 0) {
            return;
        }
        // The time past the delay counts, so chained delays do not drift by a frame.
        seconds = -r.delay;
        r.delay = 0;
    }
    // Reading the start only now means that movement of the target during the delay is taken into
    // account.
    if (!r.started) {
        if (!Read(r, r.from)) {
            r.ended = true;
            return;
        }
        r.started = true;
    }
    r.elapsed += seconds;
    // A zero duration finishes at once, whatever its loop count. It must not get further: the loop
    // below would never end for an endless tween, and the progress would divide by zero.
    if (r.duration <= 0) {
        Finish(index, true);
        return;
    }
    // One long step may cover several passes. With a duration of 0.5, 4 loops and 1.2 s elapsed,
    // two passes are counted and 0.2 s is left, so progress is 0.4 in the third.
    while (r.elapsed >= r.duration) {
        r.passesDone += 1;
        if (r.loops >= 0 && r.passesDone >= r.loops) {
            Finish(index, true);
            return;
        }
        r.elapsed -= r.duration;
    }
    // Odd yoyo passes run the same curve in reverse: at progress 0.4 the curve is evaluated at
    // 0.6.
    bool backwards = r.loopType == LoopType::Yoyo && r.passesDone % 2 == 1;
    float progress = r.elapsed / r.duration;
    float f = EaseFraction(r.ease, backwards ? 1 - progress : progress);
    Values v{};
    for (int c = 0; c < Channels(r.kind); ++c) {
        v[c] = r.from[c] + (r.to[c] - r.from[c]) * f;
    }
    if (!Write(r, v)) {
        r.ended = true;
    }
}

// Puts the tween at its final value, skipping any delay and passes left, then runs the callback if
// asked. Callers hold a pass open, so the record stays in place throughout.
void TweenManager::Finish(size_t index, bool callComplete) {
    Record& r = tweens_[index];
    if (r.ended) {
        return;
    }
    // Set before any setter or callback runs, so that one which completes or kills this same tween
    // finds nothing and cannot finish it twice.
    r.ended = true;
    if (!r.started) {
        if (!Read(r, r.from)) {
            return;
        }
        r.started = true;
    }
    // An even number of yoyo passes comes back to the start.
    bool atStart = r.loopType == LoopType::Yoyo && r.loops > 0 && r.loops % 2 == 0;
    if (!Write(r, atStart ? r.from : r.to)) {
        return;
    }
    // Moved out: the record is swept once the pass ends.
    std::function<void()> callback = std::move(r.onComplete);
    ObjectId target = r.target;
    ObjectId owner = r.owner;
    // Checked after the write, because a Float setter may itself have destroyed the target or the
    // owner.
    bool targetGone = target != kNoObject && !ObjectTable::Resolve(target);
    bool ownerGone = owner != kNoObject && !ObjectTable::Resolve(owner);
    if (callComplete && callback && !targetGone && !ownerGone) {
        ++passes_;
        callback();
        EndPass();
    }
}

// Returns true once a running tween is found, even if its target turns out to be gone and nothing
// is written.
bool TweenManager::Complete(TweenId id, bool callComplete) {
    for (size_t i = 0; i < count_; ++i) {
        if (tweens_[i].id == id && !tweens_[i].ended) {
            ++passes_;
            Finish(i, callComplete);
            EndPass();
            return true;
        }
    }
    return false;
}

bool TweenManager::Kill(TweenId id) {
    Record* r = Find(id);
    if (!r) {
        return false;
    }
    // Neither writes a final value nor runs the callback. Opening and closing a pass sweeps the
    // record at once, or leaves it to the outer pass if one is under way.
    r->ended = true;
    ++passes_;
    EndPass();
    return true;
}

void TweenManager::KillAll() {
    ++passes_;
    for (size_t i = 0; i < count_; ++i) {
        tweens_[i].ended = true;
    }
    EndPass();
}

int TweenManager::KillTarget(const Object& target, bool complete) {
    ObjectId id = target.Id();
    int count = 0;
    ++passes_;
    // Only the tweens running now: a completion callback may start new ones on the target.
    size_t n = count_;
    for (size_t i = 0; i < n; ++i) {
        // Also skips tweens that an earlier completion callback in this loop has ended, so they
        // are not counted.
        if (tweens_[i].target != id || tweens_[i].ended) {
            continue;
        }
        ++count;
        if (complete) {
            Finish(i, true);
        } else {
            tweens_[i].ended = true;
        }
    }
    EndPass();
    return count;
}

bool TweenManager::IsActive(TweenId id) const {
    return Find(id) != nullptr;
}

int TweenManager::ActiveCount() const {
    return static_cast<int>(std::count_if(tweens_.begin(),
                                          tweens_.begin() + static_cast<std::ptrdiff_t>(count_),
                                          [](const Record& r) { return !r.ended; }));
}

int TweenManager::ActiveCount(const Object& target) const {
    ObjectId id = target.Id();
    return static_cast<int>(
        std::count_if(tweens_.begin(), tweens_.begin() + static_cast<std::ptrdiff_t>(count_),
                      [id](const Record& r) { return !r.ended && r.target == id; }));
}

void TweenManager::Advance(float scaledSeconds, float unscaledSeconds) {
    ++passes_;
    // Fixed up front, so tweens added by setters or callbacks are not stepped with time from
    // before they existed.
    size_t n = count_;
    for (size_t i = 0; i < n; ++i) {
        Step(i, tweens_[i].unscaled ? unscaledSeconds : scaledSeconds);
    }
    EndPass();
}

// Closes a pass; only the outermost one sweeps, since moving records earlier would shift the
// indexes that outer loops still use.
void TweenManager::EndPass() {
    if (--passes_ > 0) {
        return;
    }
    // The sweep keeps the order of the remaining records, so of two tweens on the same property
    // the one started later still writes last.
    const auto kept =
        std::remove_if(tweens_.begin(), tweens_.begin() + static_cast<std::ptrdiff_t>(count_),
                       [](const Record& r) { return r.ended; });
    const size_t live = static_cast<size_t>(kept - tweens_.begin());
    // The spent records let go of their callbacks (and what those hold) now, as before.
    for (size_t i = live; i < count_; ++i) {
        tweens_[i] = Record{};
    }
    count_ = live;
}

}  // namespace engine
