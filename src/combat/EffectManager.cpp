/*
 * Shows short-lived effects by copying template objects under this one and animating them with the
 * tween manager from the combat services. A text first gets a stacking step from the list of
 * recent texts, then its scalings run alongside its rise, and the copy is destroyed when the rise
 * ends. A kill burst uses up idle sparks before copying new ones, and a spark goes back to the
 * idle list when its shrinking completes. Without the template or the tweens, nothing is shown.
 */
#include "combat/EffectManager.h"

#include <algorithm>
#include <cmath>

#include "combat/CombatServices.h"
#include "engine/core/Scene.h"
#include "engine/reflect/Instantiate.h"
#include "engine/render/SpriteRenderer.h"
#include "engine/render/TextMesh.h"

namespace combat {

engine::Color EffectManager::ColorOf(FloatKind kind) {
    switch (kind) {
        case FloatKind::Template:
            break;
        case FloatKind::Dealt:
            return {1, 0.86f, 0.2f, 1};  // gold
        case FloatKind::Taken:
            return {1, 0.27f, 0.22f, 1};  // red
        case FloatKind::Healed:
            return {0, 1, 0, 1};  // green
        case FloatKind::Blocked:
            return {0.62f, 0.86f, 1, 1};  // pale blue
    }
    // White covers Template and any value without a case; ShowFloatTxt doesn't ask for it, as it
    // leaves a Template text's own colour alone.
    return {1, 1, 1, 1};
}

void EffectManager::ShowFloatTxt(const std::string& str, float targetX, bool IsAdd) {
    ShowFloatTxt(str, targetX, IsAdd ? FloatKind::Healed : FloatKind::Template);
}

int EffectManager::StackStep(float x) {
    const double now = scene().time().time;
    // Expired entries go first, so a text older than kStackSeconds no longer holds its step.
    std::erase_if(recent_, [now](const Recent& r) { return now - r.time >= kStackSeconds; });
    int step = 0;
    // The lowest step no recent text near x holds.
    for (bool taken = true; taken; ++step) {
        // With steps 0 and 1 held near x, the loop stops at 2; if only 1 is still held, 0 is
        // handed out again.
        taken = std::any_of(recent_.begin(), recent_.end(), [&](const Recent& r) {
            return r.step == step && std::fabs(r.x - x) < kStackNear;
        });
        if (!taken) {
            break;
        }
    }
    recent_.push_back({now, x, step});
    return step;
}

void EffectManager::ShowFloatTxt(const std::string& str, float targetX, FloatKind kind) {
    engine::GameObject* original = FloatTxt.Get();
    CombatServices* services = CombatServices::Of(*this);
    if (!original || !services || !services->tweens()) {
        return;
    }
    engine::GameObject* copy = engine::Instantiate(*original, &gameObject());
    if (!copy) {
        return;
    }
    if (auto* text = copy->GetComponent<engine::TextMesh>()) {
        if (kind != FloatKind::Template) {
            text->color = ColorOf(kind);
        }
        text->text = str;
    }
    // Same rise and timing for every text; a stacked one runs its path higher up.
    const float lift = kStackStep * static_cast<float>(StackStep(targetX));
    engine::Transform& t = copy->transform();
    // The lift is added to the start here and to the end below, so step 1 rises from 2.1 to 4.6
    // instead of from 1.5 to 4.
    t.SetLocalPosition({targetX, kStartY + lift, 0});
    t.SetLocalScale({0, 0, 1});
    engine::TweenManager& tweens = *services->tweens();
    // The delays chain the three scalings: up to 0.9 by 0.2 s, to full size by 0.8 s, down to
    // nothing by 1 s. That matches kLifeSeconds, so a change to one needs the other changed too.
    tweens.Scale(t, {0.9f, 0.9f, 1}, 0.2f);
    tweens.Scale(t, {1, 1, 1}, 0.6f).SetDelay(0.2f);
    tweens.Scale(t, {0, 0, 1}, 0.2f).SetDelay(0.8f);
    // Held as a Ref because the copy may be gone before the callback runs.
    engine::Ref<engine::GameObject> self = copy;
    tweens.LocalMoveY(t, kEndY + lift, kLifeSeconds)
        .OnComplete(
            [self] {
                if (engine::GameObject* text = self.Get()) {
                    text->scene().Destroy(*text);
                }
            },
            copy);
    copy->SetActive(true);
}

engine::GameObject* EffectManager::TakeSpark(const engine::GameObject& original) {
    while (!idleSparks_.empty()) {
        engine::GameObject* spark = idleSparks_.back().Get();
        idleSparks_.pop_back();
        // A kept spark may have been destroyed since it was put back; such entries are dropped
        // until a usable one turns up.
        if (spark && !spark->IsDestroying()) {
            return spark;
        }
    }
    return engine::Instantiate(original, &gameObject());
}

void EffectManager::ShowKillBurst(float x, float y) {
    engine::GameObject* original = KillSpark.Get();
    CombatServices* services = CombatServices::Of(*this);
    if (!original || !services || !services->tweens()) {
        return;
    }
    engine::TweenManager& tweens = *services->tweens();
    const engine::Vector3 size = original->transform().localScale();
    for (int i = 0; i < kBurstSparks; ++i) {
        engine::GameObject* spark = TakeSpark(*original);
        if (!spark) {
            return;
        }
        // Sparks sit 45 degrees apart, starting at 22.5. Spark 0, with reach 1.3, ends about 1.20
        // right of and 0.50 above the centre.
        const float angle = 6.2831853f * (static_cast<float>(i) + 0.5f) / kBurstSparks;
        const float reach = i % 2 == 0 ? 1.3f : 0.9f;
        engine::Transform& t = spark->transform();
        t.SetLocalPosition({x, y, 0});
        // A reused spark was left at a tenth of its size, so the template's scale is set again
        // before the tween starts.
        t.SetLocalScale(size);
        tweens.LocalMove(t, {x + reach * std::cos(angle), y + reach * std::sin(angle), 0},
                         kBurstSeconds);
        engine::Ref<engine::GameObject> self = spark;
        engine::Ref<EffectManager> manager = this;
        tweens.Scale(t, {size.x * 0.1f, size.y * 0.1f, 1}, kBurstSeconds)
            .SetEase(engine::Ease::InQuad)
            .OnComplete(
                [self, manager] {
                    engine::GameObject* s = self.Get();
                    if (!s) {
                        return;
                    }
                    // Kept for the next burst while the manager lives.
                    if (EffectManager* effects = manager.Get()) {
                        s->SetActive(false);
                        effects->idleSparks_.push_back(self);
                    } else {
                        s->scene().Destroy(*s);
                    }
                },
                spark);
        spark->SetActive(true);
    }
}

}  // namespace combat
