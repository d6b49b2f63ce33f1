#pragma once
// Keeps the monsters' HP bars apart. Monsters stand 1.5 apart in their line and may
// bunch up while they walk, so bars drawn over each head would run into one another.
// Each frame the bars of each side are laid out from the hero outwards: a bar sits over
// its monster unless that would overlap the bar nearer the hero (or cross to the hero's
// side), and is then pushed out just far enough. The hero's own bar is left where his
// template puts it, in a band of its own above the monsters' bars.

#include <vector>

#include "engine/core/Component.h"
#include "engine/core/Ref.h"

namespace combat {

class MonsterManager;
class RoleBase;

class HpBarLayout : public engine::Component {
public:
    const char* TypeName() const override { return "HpBarLayout"; }

    engine::Ref<MonsterManager> monsterManager;  // whose monsters' bars are laid out
    float gap = 0.15f;                           // world units left between two bars

    void LateUpdate() override;

    // Moves the bar, its background and its number of `role` so the bar's middle is at
    // local x `centre` relative to the role.
    static void PlaceBar(RoleBase& role, float centre);
    // The bar's width in the role's frame (its background's), 0 without one.
    static float BarWidth(const RoleBase& role);

    struct Placed {
        RoleBase* role;
        float x;
        float width;
    };

private:
    // Each side's bars; kept between frames so a frame allocates nothing.
    std::vector<Placed> left_, right_;
};

}  // namespace combat
