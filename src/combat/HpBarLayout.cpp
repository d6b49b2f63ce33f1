/*
 * Spreads the monsters' HP bars sideways after the frame's updates. LateUpdate sorts living
 * monsters that have a bar background into left and right of the hero, and each side is then laid
 * out from the hero outwards with a moving edge that no later bar may cross. Only the bar parts
 * move, by an offset relative to their role; the roles stay where they are.
 */
#include "combat/HpBarLayout.h"

#include <algorithm>
#include <cmath>
#include <vector>

#include "combat/CombatServices.h"
#include "combat/RoleBase.h"
#include "combat/monsters/MonsterManager.h"
#include "combat/player/Player.h"
#include "engine/core/GameObject.h"
#include "engine/render/SpriteRenderer.h"
#include "engine/render/TextMesh.h"

namespace combat {
namespace {

engine::SpriteRenderer* Background(const RoleBase& role) {
    engine::Transform* bg = role.hpSprBG.Get();
    return bg ? bg->gameObject().GetComponent<engine::SpriteRenderer>() : nullptr;
}

void SetLocalX(engine::Transform& t, float x) {
    engine::Vector3 p = t.localPosition();
    p.x = x;
    t.SetLocalPosition(p);
}

using Placed = HpBarLayout::Placed;

// Lays out one side; `outwards` is +1 on the right of the hero and -1 on the left.
void LayOut(std::vector<Placed>& side, float heroX, float gap, float outwards) {
    std::sort(side.begin(), side.end(), [outwards](const Placed& a, const Placed& b) {
        // Multiplying by the direction orders both sides by distance from the hero, nearest first,
        // which the running edge relies on.
        return a.x * outwards < b.x * outwards;
    });
    float edge = heroX + outwards * gap / 2;  // the inner edge the next bar may not cross
    for (const Placed& p : side) {
        const float inner = p.x - outwards * p.width / 2;
        // Example on the right with the hero at 0, gap 0.15 and bars 1 wide at 1.0 and 1.5: the
        // first keeps its start at 0.5 and moves the edge to 1.65, so the second starts there and
        // is shifted by 0.65.
        const float start = outwards > 0 ? std::max(inner, edge) : std::min(inner, edge);
        const float centre = start + outwards * p.width / 2;
        HpBarLayout::PlaceBar(*p.role, centre - p.x);
        edge = start + outwards * (p.width + gap);
    }
}

}  // namespace

float HpBarLayout::BarWidth(const RoleBase& role) {
    const engine::SpriteRenderer* bg = Background(role);
    // The absolute value keeps the width positive for a mirrored background.
    return bg ? bg->size.x * std::fabs(bg->transform().localScale().x) : 0;
}

void HpBarLayout::PlaceBar(RoleBase& role, float centre) {
    if (engine::SpriteRenderer* bg = Background(role)) {
        const float width = BarWidth(role);
        // The position set is that of the sprite's pivot: with pivot 0 it is the bar's left edge,
        // with 0.5 its middle.
        const float left = centre - width / 2 + bg->pivot.x * width;
        SetLocalX(bg->transform(), left);
        if (engine::SpriteRenderer* bar = role.hpSpr.Get()) {
            // The fill grows from the same left edge as its background.
            SetLocalX(bar->transform(), left);
        }
    }
    if (engine::TextMesh* text = role.hpTxt.Get()) {
        SetLocalX(text->transform(), centre);
    }
}

void HpBarLayout::LateUpdate() {
    MonsterManager* manager = monsterManager.Get();
    if (!manager) {
        manager = CombatServices::MonstersOf(*this);
    }
    const Player* hero = manager ? manager->player.Get() : nullptr;
    if (!hero) {
        return;
    }
    const float heroX = hero->LocalX();
    left_.clear();
    right_.clear();
    for (RoleBase* role : manager->Resolved()) {
        if (!role || role->HP <= 0) {
            continue;  // a dead monster's bar is hidden
        }
        const float width = BarWidth(*role);
        if (width <= 0) {
            continue;
        }
        // A monster exactly at the hero's x counts as right.
        Placed p{role, role->LocalX(), width};
        (p.x < heroX ? left_ : right_).push_back(p);
    }
    LayOut(left_, heroX, gap, -1);
    LayOut(right_, heroX, gap, 1);
}

}  // namespace combat
