/*
 * Drives the named children of the loading screen: the text, the bar and the animation.
 * PlayAnimation starts a chain of tasks in which each ExcPlayAnimation starts its successor, until
 * StopAllTasks ends it.
 */
#include "app/LoadingComponent.h"

#include "engine/core/GameObject.h"
#include "engine/ui/Image.h"
#include "engine/ui/Text.h"
#include "util/Util.h"

namespace luagame {

void LoadingComponent::SetProgress(const std::string& txt) {
    if (auto* text = Util::Get<engine::Text>(&gameObject(), "TextProgress")) {
        text->SetText(txt);
    }
}

void LoadingComponent::SetProgressImg(double nowIdx, double totIdx) {
    // The negated form turns away NaN as well as zero and negative totals.
    if (!(totIdx > 0)) {
        return;
    }
    if (auto* image = Util::Get<engine::Image>(&gameObject(), "ImgProgress")) {
        image->SetFillAmount(static_cast<float>(nowIdx / totIdx));
    }
}

engine::GameObject* LoadingComponent::Frame(int k) const {
    return Util::Child(&gameObject(), "LoadAnimation/" + std::to_string(k));
}

void LoadingComponent::PlayAnimation() {
    if (!gameObject().activeSelf()) {
        return;
    }
    if (auto* first = Frame(1)) {
        first->SetActive(true);
    }
    StartTask(ExcPlayAnimation(2));
}

engine::Task LoadingComponent::ExcPlayAnimation(int idx) {
    co_await engine::WaitSeconds{kFrameSeconds};
    for (int k = 1; k <= 3; ++k) {
        if (auto* frame = Frame(k)) {
            frame->SetActive(k == idx);
        }
    }
    // Wraps after the third frame: 1 leads to 2, 2 to 3, and 3 to 1 because 3 + 1 reaches 4.
    const int next = idx + 1 >= 4 ? 1 : idx + 1;
    StartTask(ExcPlayAnimation(next));
}

void LoadingComponent::CloseLoading() {
    gameObject().SetActive(false);
    StopAllTasks();
}

void LoadingComponent::ShowLoading() {
    gameObject().SetActive(true);
}

}  // namespace luagame
