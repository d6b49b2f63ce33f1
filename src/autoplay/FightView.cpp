/*
 * Turns the scene's draw list into fighters with their share of HP. Look keeps the sprites whose
 * direct parent carries a Player or MonsterBase, groups them by that parent, then pairs sprites
 * lying at one place to read a bar. HeroHealth answers from what the last Look stored, so it is as
 * old as that look.
 */
#include "autoplay/FightView.h"

#include <algorithm>
#include <cmath>

#include "combat/monsters/MonsterBase.h"
#include "combat/player/Player.h"
#include "engine/core/GameObject.h"
#include "engine/core/Scene.h"
#include "engine/render/Camera.h"
#include "engine/render/SpriteRenderer.h"

namespace autoplay {
namespace {

// The tolerance is absolute, in world units: 1.00005 matches 1, 1.001 does not.
bool SamePlace(float a, float b) {
    return std::fabs(a - b) < 1e-4f;
}

}  // namespace

void FightView::Look(const engine::Scene& scene) {
    engine::CollectDrawList(scene, items_);
    engine::CollectCameras(scene, cameras_);
    fighters_.clear();
    pieces_.clear();
    for (const engine::DrawItem& item : items_) {
        if (item.kind != engine::DrawItem::Kind::Sprite) {
            continue;
        }
        const engine::GameObject& object = item.component->gameObject();
        const engine::GameObject* owner = object.parent();
        if (!owner) {
            continue;
        }
        const bool hero = owner->GetComponent<combat::Player>() != nullptr;
        if (!hero && !owner->GetComponent<combat::MonsterBase>()) {
            continue;
        }
        size_t f = 0;
        while (f < fighters_.size() && fighters_[f].object != owner) {
            ++f;
        }
        if (f == fighters_.size()) {
            Fighter fighter;
            fighter.object = owner;
            fighter.hero = hero;
            fighter.x = owner->transform().position().x;
            fighter.order = item.sequence;
            fighters_.push_back(fighter);
        }
        // The first piece met need not have the lowest sequence, so the minimum is kept for the
        // sort below.
        fighters_[f].order = std::min(fighters_[f].order, item.sequence);
        const engine::Vector3 at = object.transform().position();
        const auto* sprite = static_cast<const engine::SpriteRenderer*>(item.component);
        // Pieces hold indexes into fighters_, so fighters_ must not be reordered until the bars
        // are paired.
        pieces_.push_back({f, at.x, at.y, sprite->size.x});
    }
    // A bar is two pieces of one fighter at one place: the background drawn first, then
    // the fill over it.
    for (size_t i = 0; i < pieces_.size(); ++i) {
        Fighter& fighter = fighters_[pieces_[i].fighter];
        for (size_t j = i + 1; j < pieces_.size() && !fighter.barShown; ++j) {
            const Piece& back = pieces_[i];
            const Piece& fill = pieces_[j];
            if (fill.fighter == back.fighter && SamePlace(fill.x, back.x) &&
                SamePlace(fill.y, back.y)) {
                fighter.barShown = true;
                // A fill 30 wide over a background 120 wide gives 0.25; a background without width
                // counts as full, which avoids dividing by zero.
                fighter.health = back.width > 0 ? fill.width / back.width : 1;
            }
        }
    }
    // Children follow their parent in hierarchy order, so a fighter's first piece orders
    // the fighters as the scene holds them.
    std::sort(fighters_.begin(), fighters_.end(),
              [](const Fighter& a, const Fighter& b) { return a.order < b.order; });
}

float FightView::HeroHealth() const {
    for (const Fighter& fighter : fighters_) {
        if (fighter.hero) {
            // Without a bar, health still holds its default 1, so barShown has to decide.
            return fighter.barShown ? fighter.health : 0;
        }
    }
    return 1;
}

}  // namespace autoplay
