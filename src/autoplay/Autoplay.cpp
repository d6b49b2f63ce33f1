#include "autoplay/Autoplay.h"

#include <algorithm>
#include <cmath>

#include "combat/CombatClick.h"
#include "engine/core/GameObject.h"
#include "engine/core/Scene.h"
#include "engine/render/Camera.h"
#include "engine/ui/UiSystem.h"

namespace autoplay {
namespace {

constexpr int kPointerId = 0;
// How often a ready player looks again while a monster is not yet within a hop.
constexpr double kWaitStep = 0.05;

}  // namespace

Autoplay::Autoplay(engine::Engine& engine, Settings settings)
    : engine_(engine), settings_(settings), random_(settings.seed) {
    // After the frame's Update and animation: what the screen shows now; the taps reach
    // the game at the next frame's input phase, as a finger's would.
    hook_ = engine_.AddHook(engine::FramePhase::Render, [this] { OnFrame(); });
}

Autoplay::~Autoplay() {
    engine_.RemoveHook(hook_);
}

const Autoplay::View& Autoplay::Look() {
    View& view = view_;
    view.heroShown = false;
    view.heroX = 0;
    view.monsters.clear();
    fight_.Look(engine_.scene());
    // Without a world camera nothing of the strip is on screen.
    const engine::Camera* camera = fight_.camera();
    if (!camera) {
        return view;
    }
    const float centre = camera->transform().position().x;
    const float half = camera->HalfExtents(width_ / height_).x;
    auto inView = [&](float x) { return std::fabs(x - centre) <= half; };
    for (const FightView::Fighter& fighter : fight_.fighters()) {
        if (!fighter.barShown || !inView(fighter.x)) {
            continue;
        }
        if (fighter.hero) {
            view.heroShown = true;
            view.heroX = fighter.x;
        } else {
            view.monsters.push_back(fighter.x);
        }
    }
    return view;
}

void Autoplay::OnFrame() {
    const double now = engine_.time().unscaledTime;
    if (release_at_ >= 0 && now >= release_at_) {
        engine_.input().QueuePointer({kPointerId, engine::PointerEvent::Phase::Up, last_point_});
        release_at_ = -1;
    }
    if (release_at_ >= 0) {
        return;  // the finger is still down
    }
    const View& view = Look();
    if (!view.heroShown) {
        planned_at_ = -1;
        return;
    }
    float nearest = 0;
    bool found = false;
    for (float x : view.monsters) {
        if (!found || std::fabs(x - view.heroX) < std::fabs(nearest - view.heroX)) {
            nearest = x;
            found = true;
        }
    }
    const float distance = found ? std::fabs(nearest - view.heroX) : 0;
    if (!found || distance > settings_.notice) {
        planned_at_ = -1;
        return;
    }
    if (planned_at_ < 0) {
        // A monster coming near: the player gets ready and reacts after a human delay,
        // never faster than the tap rate allows.
        planned_at_ =
            std::max(now + Draw(settings_.reactionMin, settings_.reactionMax), next_allowed_);
        return;
    }
    if (now < planned_at_) {
        return;
    }
    if (distance > settings_.strike) {
        planned_at_ = now + kWaitStep;  // ready, but not yet within a hop: wait for it
        return;
    }
    const int side = nearest < view.heroX ? 1 : 2;
    if (side != last_side_ && last_tap_ >= 0 && now < last_tap_ + settings_.turnGap) {
        // The running swing is on screen: let it land before turning to the other side.
        planned_at_ = last_tap_ + settings_.turnGap;
        return;
    }
    if (!Tap(side)) {
        planned_at_ = now + kWaitStep;
        return;
    }
    last_tap_ = now;
    last_side_ = side;
    next_allowed_ = now + Draw(settings_.tapGapMin, settings_.tapGapMax);
    planned_at_ = next_allowed_;
}

bool Autoplay::Tap(int direction) {
    // The middle of the left or right half; pointer positions have their origin at the
    // lower left of the screen.
    const engine::Vector2 point{direction == 1 ? width_ * 0.25f : width_ * 0.75f, height_ * 0.5f};
    // A panel over the fight takes the tap instead: a player does not tap the fight then.
    if (const auto* ui = engine_.scene().Service<engine::UiSystem>()) {
        const engine::RaycastResult hit = ui->Raycast(point);
        if (!hit.isValid() || !hit.gameObject.Get()->GetComponent<combat::CombatClick>()) {
            return false;
        }
    }
    last_point_ = point;
    engine_.input().QueuePointer({kPointerId, engine::PointerEvent::Phase::Down, last_point_});
    release_at_ = engine_.time().unscaledTime + settings_.pressSeconds;
    ++taps_;
    return true;
}

}  // namespace autoplay
