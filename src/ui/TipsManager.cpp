/*
 * Shows floating tips by animating copies of a template, and sizes the tips layer to the screen.
 * ShowTips checks the template, prepares a copy and starts a chain of tweens in which each step's
 * completion starts the next and the last one destroys the copy. The chain outlasts the call, so
 * its callbacks reach the copy through references they test first. TipsComponent does its sizing
 * separately, in Start.
 */
#include "ui/TipsManager.h"

#include "base/DefultObjectManager.h"
#include "engine/core/Scene.h"
#include "engine/reflect/Instantiate.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/Image.h"
#include "engine/ui/RectTransform.h"
#include "engine/ui/Text.h"
#include "engine/ui/UiSystem.h"

namespace luagame {
namespace {

// Falls back to 1080 when the scene has no UiSystem.
float ScreenWidth(engine::Scene& scene) {
    auto* ui = scene.Service<engine::UiSystem>();
    return ui ? ui->screenSize().x : 1080;
}

}  // namespace

// The template is checked before anything is copied, so a failed check leaves no half-made tip
// behind. Success means that the animation has started, not that it has ended.
engine::Outcome<bool> TipsManager::ShowTips(const std::string& txt) {
    using Result = engine::Outcome<bool>;
    DefultObjectManager* roots = DefultObjectManager::getInstance();
    engine::GameObject* tipsRoot = roots ? roots->GetTipsRoot() : nullptr;
    if (!tipsRoot) {
        return Result::Fail("ShowTips: there is no tips root");
    }
    tipsRoot->SetActive(true);
    engine::Transform* item = tipsRoot->transform().Find("TipItem");
    if (!item) {
        return Result::Fail("ShowTips: the tips root has no child 'TipItem'");
    }
    engine::Transform* itemText = item->Find("Text");
    if (!itemText || !itemText->gameObject().GetComponent<engine::Text>()) {
        return Result::Fail("ShowTips: 'TipItem' has no child 'Text' with a text");
    }
    engine::GameObject* tip = engine::Instantiate(item->gameObject(), tipsRoot);
    if (!tip) {
        return Result::Fail("ShowTips: 'TipItem' cannot be copied");
    }
    // The new name matters: the next call looks for "TipItem" and must find the template, not a
    // running tip.
    tip->SetName("tempTip");
    tip->SetActive(true);
    // Needs no null checks, because the same child and component were found on the template above.
    engine::Text* text = tip->transform().Find("Text")->gameObject().GetComponent<engine::Text>();
    text->SetText(txt);
    tip->transform().SetLocalPosition({0, 0, 0});
    // Switching the canvas off and on lays the new element out at once.
    if (auto* canvas = tipsRoot->GetComponent<engine::Canvas>()) {
        canvas->SetEnabled(false);
        canvas->SetEnabled(true);
    }
    if (auto* rect = tip->GetComponent<engine::RectTransform>()) {
        rect->SetSizeWithCurrentAnchors(engine::RectTransform::Axis::Horizontal,
                                        ScreenWidth(scene()));
    }
    engine::Transform& t = tip->transform();
    // Zero height makes the bar start flat and open vertically.
    t.SetLocalScale({1, 0, 1});
    tweens_.KillTarget(t, /*complete=*/true);

    // Grow, rise, fade, and go.
    engine::Ref<engine::GameObject> tipRef(tip);
    const engine::Ref<engine::Object> owner(tip);
    engine::Ref<engine::Image> background(tip->GetComponent<engine::Image>());
    engine::Ref<engine::Text> label(text);
    // Using tweens_ inside the lambdas would capture this and tie the chain to the manager's
    // lifetime.
    engine::TweenManager* tweens = &tweens_;
    // Growing ends at 0.2 s, rising at 1.2 s and fading at 2.2 s.
    tweens_.Scale(t, {1, 1, 1}, kGrowSeconds)
        .OnComplete(
            [=] {
                engine::GameObject* g = tipRef.Get();
                if (!g) {
                    return;
                }
                tweens->LocalMove(g->transform(), {0, kRiseHeight, 0}, kRiseSeconds)
                    .OnComplete(
                        [=] {
                            // The background is optional. Both fades start together and last
                            // equally long, so the label's completion alone can remove the tip.
                            if (engine::Image* image = background.Get()) {
                                tweens->ColorTo(*image, {0, 0, 0, 0}, kFadeSeconds);
                            }
                            engine::Text* l = label.Get();
                            if (!l) {
                                return;
                            }
                            tweens->ColorTo(*l, {0, 0, 0, 0}, kFadeSeconds)
                                .OnComplete(
                                    [tipRef] {
                                        if (engine::GameObject* done = tipRef.Get()) {
                                            done->scene().Destroy(*done);
                                        }
                                    },
                                    owner);
                        },
                        owner);
            },
            owner);
    return Result::Ok(true);
}

// Without a UiSystem or a RectTransform the size is left as it is.
void TipsComponent::Start() {
    auto* ui = scene().Service<engine::UiSystem>();
    auto* rect = gameObject().GetComponent<engine::RectTransform>();
    if (!ui || !rect) {
        return;
    }
    // Sizes keep the current anchors, so they are measured against the parent's
    // rectangle, and a root canvas gets its rectangle in the canvas pass: on the first
    // frame that pass has not run yet. Run it now.
    ui->Refresh();
    rect->SetSizeWithCurrentAnchors(engine::RectTransform::Axis::Horizontal, ui->screenSize().x);
    rect->SetSizeWithCurrentAnchors(engine::RectTransform::Axis::Vertical, ui->screenSize().y);
}

}  // namespace luagame
