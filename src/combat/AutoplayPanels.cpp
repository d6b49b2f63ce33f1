#include "combat/AutoplayPanels.h"

#include <algorithm>
#include <cctype>

#include "combat/player/Player.h"
#include "engine/core/GameObject.h"
#include "engine/core/Scene.h"
#include "engine/log/Log.h"
#include "engine/render/SpriteRenderer.h"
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

// The same without regard to case ("attack" in "Attack +30%").
bool Mentions(const std::string& label, const char* word) {
    std::string lower = label;
    std::transform(lower.begin(), lower.end(), lower.begin(),
                   [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
    return Has(lower, word);
}

// Below this share of his HP bar the hero needs healing or defence first.
constexpr float kLowHealth = 0.5f;

// The words of the offers, by what they do for the player.
const std::vector<const char*> kStrikes = {"gempower", "telepathy", "hammer"};
const std::vector<const char*> kGuards = {"serum", "shield"};
const std::vector<const char*> kStronger = {"attack", "axe"};
const std::vector<const char*> kSturdier = {"heal", "hp"};

const Player* FindHero(const engine::GameObject& object) {
    if (!object.activeInHierarchy()) {
        return nullptr;
    }
    if (const auto* hero = object.GetComponent<Player>()) {
        return hero;
    }
    for (const engine::GameObject* child : object.children()) {
        if (const Player* hero = FindHero(*child)) {
            return hero;
        }
    }
    return nullptr;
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
    return Choose(shown, draw, Mind{});
}

int AutoplayPanels::Choose(const std::vector<Shown>& shown, uint32_t draw, const Mind& mind) {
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
    auto taken = [&](int i) {
        const std::string& label = shown[static_cast<size_t>(i)].label;
        return std::find(mind.taken.begin(), mind.taken.end(), label) != mind.taken.end();
    };
    // The first offer naming one of `words` (in the words' order of preference).
    auto best = [&](const std::vector<const char*>& words, bool freshOnly) -> int {
        for (const char* word : words) {
            for (int i : offers) {
                if ((!freshOnly || !taken(i)) &&
                    Mentions(shown[static_cast<size_t>(i)].label, word)) {
                    return i;
                }
            }
        }
        return -1;
    };
    // A healthy hero takes a skill that strikes, then a guard he does not have yet, then
    // what hits harder; a hurt one guards and heals first.
    struct Step {
        const std::vector<const char*>* words;
        bool freshOnly;
    };
    static const std::vector<Step> kHealthy = {{&kStrikes, true},   {&kGuards, true},
                                               {&kStronger, false}, {&kSturdier, false},
                                               {&kGuards, false},   {&kStrikes, false}};
    static const std::vector<Step> kHurt = {{&kGuards, false},
                                            {&kSturdier, false},
                                            {&kStrikes, true},
                                            {&kStronger, false},
                                            {&kStrikes, false}};
    for (const Step& step : mind.health < kLowHealth ? kHurt : kHealthy) {
        if (int i = best(*step.words, step.freshOnly); i >= 0) {
            return i;
        }
    }
    return offers[draw % offers.size()];
}

float AutoplayPanels::HeroHealth() const {
    for (const engine::GameObject* root : engine_.scene().roots()) {
        const Player* hero = FindHero(*root);
        if (!hero) {
            continue;
        }
        // The fill against its background, as the eye sees it; the bar hides with the
        // hero's death.
        const engine::SpriteRenderer* bar = hero->hpSpr.Get();
        const engine::Transform* back = hero->hpSprBG.Get();
        const auto* full =
            back ? back->gameObject().GetComponent<engine::SpriteRenderer>() : nullptr;
        if (!bar || !full || full->size.x <= 0) {
            return 1;
        }
        return bar->gameObject().activeInHierarchy() ? bar->size.x / full->size.x : 0;
    }
    return 1;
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
    mind_.health = HeroHealth();
    const int pick = Choose(shown, static_cast<uint32_t>(random_.RangeInt(0, 1000)), mind_);
    if (pick < 0) {
        planned_at_ = -1;
        return;
    }
    const Shown& choice = shown[static_cast<size_t>(pick)];
    if (Has(choice.label, "Revive")) {
        ++revives_;
    }
    if (Has(choice.label, "Restart")) {
        mind_.taken.clear();  // a new run: the skills are gone
    } else {
        mind_.taken.push_back(choice.label);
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
