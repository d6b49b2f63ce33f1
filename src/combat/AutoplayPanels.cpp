#include "combat/AutoplayPanels.h"

#include <algorithm>

#include "engine/core/GameObject.h"
#include "engine/core/Scene.h"
#include "engine/log/Log.h"
#include "engine/ui/Button.h"
#include "engine/ui/Graphic.h"
#include "engine/ui/Text.h"
#include "engine/ui/UiSystem.h"

namespace combat {
namespace {

// The same finger as the fight's taps (the input takes one pointer). They never overlap:
// the fight is not tapped while a panel covers it, and a panel is read before its tap.
constexpr int kPointerId = 0;

bool Has(const std::string& label, const char* word) {
    return label.find(word) != std::string::npos;
}

// Whether `object` is `button` or lies under it.
bool Within(const engine::GameObject* object, const engine::GameObject& button) {
    for (; object; object = object->parent()) {
        if (object == &button) {
            return true;
        }
    }
    return false;
}

}  // namespace

AutoplayPanels::AutoplayPanels(engine::Engine& engine, Settings settings)
    : engine_(engine), settings_(settings), random_(settings.seed) {
    hook_ = engine_.AddHook(engine::FramePhase::Render, [this] { OnFrame(); });
}

AutoplayPanels::~AutoplayPanels() {
    engine_.RemoveHook(hook_);
}

std::vector<AutoplayPanels::Shown> AutoplayPanels::Look() const {
    std::vector<Shown> shown;
    const engine::UiSystem* ui = engine_.scene().Service<engine::UiSystem>();
    if (!ui) {
        return shown;
    }
    for (const engine::UiDrawItem& item : ui->drawList()) {
        const engine::GameObject& object = item.graphic->gameObject();
        const auto* button = object.GetComponent<engine::Button>();
        if (!button || !button->IsInteractable() || !object.activeInHierarchy() ||
            !item.interactable || item.alpha < 0.5f) {
            continue;
        }
        const auto* text = object.GetComponentInChildren<engine::Text>();
        if (!text || text->text().empty()) {
            continue;  // an unlabelled button (the pause icon) is not a panel's choice
        }
        const engine::Vector2 point = item.toCanvas.Apply(item.rect.center()) * item.scaleFactor;
        const engine::RaycastResult hit = ui->Raycast(point);
        if (!hit.isValid() || !Within(hit.gameObject.Get(), object)) {
            continue;  // covered by something in front
        }
        shown.push_back({text->text(), point});
    }
    return shown;
}

int AutoplayPanels::Choose(const std::vector<Shown>& shown, uint32_t draw) {
    auto first = [&](auto&& wanted) -> int {
        for (size_t i = 0; i < shown.size(); ++i) {
            if (wanted(shown[i].label)) {
                return static_cast<int>(i);
            }
        }
        return -1;
    };
    for (const char* word : {"Revive", "Play", "Fight", "Resume", "Restart"}) {
        if (int i = first([word](const std::string& l) { return Has(l, word); }); i >= 0) {
            return i;
        }
    }
    std::vector<int> offers;
    for (size_t i = 0; i < shown.size(); ++i) {
        const std::string& l = shown[i].label;
        if (!Has(l, "Settings") && !Has(l, "Leaderboard") && !Has(l, "Close") &&
            !Has(l, "Revive") && !Has(l, "ON") && !Has(l, "OFF")) {
            offers.push_back(static_cast<int>(i));
        }
    }
    if (offers.empty()) {
        return -1;
    }
    // A careful player takes what keeps the hero alive, then what hits harder; anything
    // else at random.
    for (const char* word : {"Shield", "HP", "heal", "Serum", "hammer", "Gempower", "axe"}) {
        for (int i : offers) {
            if (Has(shown[static_cast<size_t>(i)].label, word)) {
                return i;
            }
        }
    }
    return offers[draw % offers.size()];
}

void AutoplayPanels::OnFrame() {
    const double now = engine_.time().unscaledTime;
    if (release_at_ >= 0) {
        if (now >= release_at_) {
            engine_.input().QueuePointer(
                {kPointerId, engine::PointerEvent::Phase::Up, last_point_});
            release_at_ = -1;
        }
        return;
    }
    const std::vector<Shown> shown = Look();
    std::string labels;
    for (const Shown& s : shown) {
        labels += s.label + "|";
    }
    if (labels != seen_) {
        // A new screen: read it before tapping.
        seen_ = labels;
        planned_at_ =
            shown.empty() ? -1 : now + random_.RangeFloat(settings_.readMin, settings_.readMax);
        return;
    }
    if (planned_at_ < 0 || now < planned_at_) {
        return;
    }
    const int pick = Choose(shown, static_cast<uint32_t>(random_.RangeInt(0, 1000)));
    if (pick < 0) {
        planned_at_ = -1;
        return;
    }
    const Shown& choice = shown[static_cast<size_t>(pick)];
    if (Has(choice.label, "Revive")) {
        ++revives_;
    }
    engine::Log::Info("autoplay: taps \"" + choice.label + "\"");
    last_point_ = choice.point;
    engine_.input().QueuePointer({kPointerId, engine::PointerEvent::Phase::Down, last_point_});
    release_at_ = now + settings_.pressSeconds;
    ++taps_;
    // The same screen still showing a while later is tapped again (a tap that missed).
    planned_at_ = now + settings_.readMax * 2;
}

}  // namespace combat
