#include "autoplay/AutoplayPanels.h"

#include <algorithm>
#include <cmath>

#include "engine/core/GameObject.h"
#include "engine/core/Scene.h"
#include "engine/core/Text.h"
#include "engine/log/Log.h"
#include "engine/ui/Button.h"
#include "engine/ui/Graphic.h"
#include "engine/ui/Text.h"
#include "engine/ui/UiSystem.h"
#include "ui/widgets/RoleCards.h"

namespace autoplay {
namespace {

// The same finger as the fight's taps (the input takes one pointer). They never overlap:
// the fight is not tapped while a panel covers it, and a panel is read before its tap.
constexpr int kPointerId = 0;

bool Has(const std::string& label, const std::string& word) {
    return label.find(word) != std::string::npos;
}

bool HasAny(const std::string& label, const std::vector<std::string>& words) {
    for (const std::string& word : words) {
        if (Has(label, word)) {
            return true;
        }
    }
    return false;
}

// The same without regard to case ("attack" in "Attack +30%"); `word` is lower case.
bool Mentions(const std::string& label, const std::string& word) {
    return Has(engine::Lower(label), word);
}

// Below this share of his HP bar the hero needs healing or defence first.
constexpr float kLowHealth = 0.5f;

// Whether `object` is a button's or lies under one (a button's label).
bool UnderButton(const engine::GameObject& object) {
    for (const engine::GameObject* o = &object; o; o = o->parent()) {
        if (o->GetComponent<engine::Button>()) {
            return true;
        }
    }
    return false;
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

AutoplayPanels::AutoplayPanels(engine::Engine& engine, Scripts scripts, Settings settings)
    : engine_(engine), scripts_(std::move(scripts)), settings_(settings), random_(settings.seed) {
    hook_ = engine_.AddHook(engine::FramePhase::Render, [this] { OnFrame(); });
}

AutoplayPanels::~AutoplayPanels() {
    engine_.RemoveHook(hook_);
}

std::vector<AutoplayPanels::Shown> AutoplayPanels::Look() const {
    std::vector<Shown> shown;
    Look(shown);
    return shown;
}

void AutoplayPanels::Look(std::vector<Shown>& shown) const {
    size_t count = 0;
    const engine::UiSystem* ui = engine_.scene().Service<engine::UiSystem>();
    if (!ui) {
        shown.clear();
        return;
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
        if (count < shown.size()) {
            shown[count].label = text->text();
            shown[count].point = point;
        } else {
            shown.push_back({text->text(), point});
        }
        ++count;
    }
    shown.resize(count);
}

const PlayWords* AutoplayPanels::Words() {
    const ScriptsNow now = scripts_ ? scripts_() : ScriptsNow{};
    if (!now.state) {
        return nullptr;  // no scripts yet, nor a panel of theirs
    }
    if (!words_read_ || now.state != words_from_.state || now.start != words_from_.start) {
        // New scripts (a reload starts them again): their guide may say otherwise.
        words_read_ = true;
        words_from_ = now;
        words_.reset();
        engine::Outcome<PlayWords> read = ReadPlayWords(now.state);
        if (read) {
            words_ = std::move(read.value());
        } else {
            engine::Log::Error("autoplay: cannot read the play guide: " + read.error() +
                               "; no button is tapped");
        }
    }
    return words_ ? &*words_ : nullptr;
}

int AutoplayPanels::Choose(const std::vector<Shown>& shown, uint32_t draw, const Mind& mind,
                           const PlayWords& words) {
    auto first = [&](auto&& wanted) -> int {
        for (size_t i = 0; i < shown.size(); ++i) {
            if (wanted(shown[i].label)) {
                return static_cast<int>(i);
            }
        }
        return -1;
    };
    for (const std::string& word : words.onward) {
        if (int i = first([&word](const std::string& l) { return Has(l, word); }); i >= 0) {
            return i;
        }
    }
    std::vector<int> offers;
    for (size_t i = 0; i < shown.size(); ++i) {
        if (!HasAny(shown[i].label, words.leaveAlone)) {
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
    auto best = [&](const std::vector<std::string>& kind, bool freshOnly) -> int {
        for (const std::string& word : kind) {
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
        const std::vector<std::string>* kind;
        bool freshOnly;
    };
    const Step healthy[] = {{&words.strikes, true},   {&words.guards, true},
                            {&words.stronger, false}, {&words.sturdier, false},
                            {&words.guards, false},   {&words.strikes, false}};
    const Step hurt[] = {{&words.guards, false},
                         {&words.sturdier, false},
                         {&words.strikes, true},
                         {&words.stronger, false},
                         {&words.strikes, false}};
    auto follow = [&](const auto& steps) -> int {
        for (const Step& step : steps) {
            if (int i = best(*step.kind, step.freshOnly); i >= 0) {
                return i;
            }
        }
        return -1;
    };
    if (int i = mind.health < kLowHealth ? follow(hurt) : follow(healthy); i >= 0) {
        return i;
    }
    return offers[draw % offers.size()];
}

float AutoplayPanels::HeroHealth() {
    fight_.Look(engine_.scene());
    return fight_.HeroHealth();
}

std::optional<AutoplayPanels::Drag> AutoplayPanels::LookForDrag(uint32_t draw) const {
    const engine::UiSystem* ui = engine_.scene().Service<engine::UiSystem>();
    if (!ui) {
        return std::nullopt;
    }
    struct Place {
        engine::Vector2 point;
        float halfWidth;
    };
    std::vector<Place> cards, areas;
    std::vector<Shown> texts;
    for (const engine::UiDrawItem& item : ui->drawList()) {
        const engine::GameObject& object = item.graphic->gameObject();
        if (!object.activeInHierarchy() || item.alpha < 0.5f) {
            continue;
        }
        const engine::Vector2 point = item.toCanvas.Apply(item.rect.center()) * item.scaleFactor;
        const float halfWidth = item.rect.width * 0.5f * item.scaleFactor;
        auto inFront = [&] {
            const engine::RaycastResult hit = ui->Raycast(point);
            return hit.isValid() && Within(hit.gameObject.Get(), object);
        };
        if (object.GetComponent<luagame::CPlayedCardOnDrag>()) {
            if (inFront()) {
                cards.push_back({point, halfWidth});
            }
        } else if (object.GetComponent<luagame::CPlayedCardOnDrop>()) {
            areas.push_back({point, halfWidth});
        } else if (const auto* image = dynamic_cast<const engine::Image*>(item.graphic);
                   image && image->overrideSprite() && object.parent() &&
                   object.parent()->GetComponent<luagame::CPlayedCardOnDrop>()) {
            return std::nullopt;  // an area shows a card's picture: a card lies there already
        } else if (const auto* text = dynamic_cast<const engine::Text*>(item.graphic)) {
            if (!text->text().empty() && !UnderButton(object)) {
                texts.push_back({text->text(), point});
            }
        }
    }
    if (cards.empty() || areas.empty()) {
        return std::nullopt;
    }
    // Each area's bonus is the text written just over it.
    std::vector<Shown> bonuses;
    for (const Place& area : areas) {
        const Shown* over = nullptr;
        for (const Shown& t : texts) {
            if (std::fabs(t.point.x - area.point.x) <= area.halfWidth && t.point.y > area.point.y &&
                (!over || t.point.y < over->point.y)) {
                over = &t;
            }
        }
        bonuses.push_back({over ? over->label : std::string(), area.point});
    }
    const PlayWords* words = words_ ? &*words_ : nullptr;
    int pick = words ? Choose(bonuses, draw, mind_, *words) : -1;
    if (pick < 0) {
        pick = static_cast<int>(draw % bonuses.size());
    }
    const Shown& to = bonuses[static_cast<size_t>(pick)];
    return Drag{cards.front().point, to.point, to.label};
}

void AutoplayPanels::OnFrame() {
    const double now = engine_.time().unscaledTime;
    if (gesture_at_ < gesture_.size()) {
        engine_.input().QueuePointer(gesture_[gesture_at_++]);
        if (gesture_at_ == gesture_.size()) {
            // The card is down: read the screen again before the next tap.
            planned_at_ = now + random_.RangeFloat(settings_.readMin, settings_.readMax);
        }
        return;
    }
    if (release_at_ >= 0) {
        if (now >= release_at_) {
            engine_.input().QueuePointer(
                {kPointerId, engine::PointerEvent::Phase::Up, last_point_});
            release_at_ = -1;
        }
        return;
    }
    Look(shown_);
    const std::vector<Shown>& shown = shown_;
    std::string& labels = labels_;
    labels.clear();
    for (const Shown& s : shown) {
        labels += s.label;
        labels += '|';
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
    const PlayWords* words = Words();
    if (!words) {
        planned_at_ = -1;
        return;
    }
    mind_.health = HeroHealth();
    const auto draw = static_cast<uint32_t>(random_.RangeInt(0, 1000));
    if (const std::optional<Drag> drag = LookForDrag(draw)) {
        // Press on the card, lift it straight up off the strip (across it: the card comes
        // along instead of the strip scrolling), carry it over about half a second, let go.
        using Phase = engine::PointerEvent::Phase;
        gesture_ = {{kPointerId, Phase::Down, drag->from},
                    {kPointerId, Phase::Move, drag->from + engine::Vector2{0, 40}}};
        constexpr int kSteps = 24;
        for (int i = 1; i <= kSteps; ++i) {
            const float f = static_cast<float>(i) / kSteps;
            const engine::Vector2 start = drag->from + engine::Vector2{0, 40};
            gesture_.push_back({kPointerId, Phase::Move, start + (drag->to - start) * f});
        }
        gesture_.push_back({kPointerId, Phase::Up, drag->to});
        gesture_at_ = 0;
        engine::Log::Info("autoplay: drags a card onto \"" + drag->label + "\"");
        return;
    }
    const int pick = Choose(shown, draw, mind_, *words);
    if (pick < 0) {
        planned_at_ = -1;
        return;
    }
    const Shown& choice = shown[static_cast<size_t>(pick)];
    if (Has(choice.label, words->revive)) {
        ++revives_;
    }
    if (Has(choice.label, words->restart)) {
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

}  // namespace autoplay
