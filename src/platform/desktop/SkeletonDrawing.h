#pragma once
// Skeleton figures: each visible attachment in draw order, posed in the world. Boxes are
// filled rectangles, circles filled discs, images their sprite stretched over the
// attachment's size; all in the posed colour (skeleton x slot x attachment).

#include <vector>

#include "engine/anim/Skeleton.h"

namespace engine {
class SkeletonAnimation;
}

namespace desktop {

class Painter;
struct WorldView;

class SkeletonDrawer {
public:
    void Draw(engine::SkeletonAnimation& figure, const WorldView& view, Painter& painter);

private:
    std::vector<engine::PosedAttachment> posed_;  // reused, so a frame allocates nothing
};

}  // namespace desktop
