#pragma once
// What a player sees of the fight: the fighters on the world's draw list, each known by
// the HP bar drawn over it (a background and its fill at the same place; the fill's width
// against the background's is the share of HP left), and the camera that shows them.
// Whose bar it is (the hero's or a monster's) is all it takes from the fighter itself.

#include <cstddef>
#include <cstdint>
#include <vector>

#include "engine/render/DrawList.h"

namespace engine {
class Camera;
class GameObject;
class Scene;
}  // namespace engine

namespace autoplay {

class FightView {
public:
    struct Fighter {
        const engine::GameObject* object = nullptr;
        bool hero = false;
        float x = 0;            // world x
        bool barShown = false;  // the bar hides when the fighter dies
        float health = 1;       // the bar's fill against its background, when shown
        uint32_t order = 0;     // hierarchy order, so equal distances break the same way
    };

    // Looks at `scene` as it is drawn now. The lists are kept from look to look, so a look
    // allocates nothing once warm.
    void Look(const engine::Scene& scene);
    // The fighters with something of them drawn, in hierarchy order.
    const std::vector<Fighter>& fighters() const { return fighters_; }
    // The first world camera, or null when none shows the strip.
    const engine::Camera* camera() const { return cameras_.empty() ? nullptr : cameras_.front(); }
    // The hero's share of HP as his bar shows it: 0 when the bar is gone (he lies dead), 1
    // when no hero is drawn.
    float HeroHealth() const;

private:
    struct Piece {
        size_t fighter;
        float x, y, width;
    };
    std::vector<engine::DrawItem> items_;
    std::vector<engine::Camera*> cameras_;
    std::vector<Fighter> fighters_;
    std::vector<Piece> pieces_;
};

}  // namespace autoplay
