/*
 * Copies the text template, styles and places the copy, then leaves its whole life to the tween
 * manager: three scale tweens follow one another beside a single upward move, whose completion
 * destroys the copy.
 */
#include "combat/EffectManager.h"

#include "combat/CombatServices.h"
#include "engine/core/Scene.h"
#include "engine/reflect/Instantiate.h"
#include "engine/render/TextMesh.h"

namespace combat {

void EffectManager::ShowFloatTxt(const std::string& str, float targetX, bool IsAdd) {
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
        if (IsAdd) {
            text->color = engine::Color{0, 1, 0, 1};
        }
        text->text = str;
    }
    engine::Transform& t = copy->transform();
    t.SetLocalPosition({targetX, kStartY, 0});
    t.SetLocalScale({0, 0, 1});
    engine::TweenManager& tweens = *services->tweens();
    // The delays join the scales end to end: up to 0.9 at 0.2 s, full size at 0.8 s, back to zero
    // at 1.0 s, just as the rise of kLifeSeconds ends.
    tweens.Scale(t, {0.9f, 0.9f, 1}, 0.2f);
    tweens.Scale(t, {1, 1, 1}, 0.6f).SetDelay(0.2f);
    tweens.Scale(t, {0, 0, 1}, 0.2f).SetDelay(0.8f);
    // The callback keeps a Ref and checks it, so a copy that is already gone is not destroyed
    // twice.
    engine::Ref<engine::GameObject> self = copy;
    tweens.LocalMoveY(t, kEndY, kLifeSeconds)
        .OnComplete(
            [self] {
                if (engine::GameObject* text = self.Get()) {
                    text->scene().Destroy(*text);
                }
            },
            copy);
    copy->SetActive(true);
}

}  // namespace combat
