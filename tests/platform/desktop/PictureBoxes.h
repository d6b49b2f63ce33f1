#pragma once
// Where things land in a 1080 x 1920 screenshot: a world point through the first world
// camera, and a UI graphic's box from the UI's draw list.

#include <algorithm>
#include <optional>
#include <vector>

#include "engine/core/Scene.h"
#include "engine/render/DrawList.h"
#include "engine/ui/UiSystem.h"
#include "platform/desktop/WorldView.h"

namespace desktop::testing {

struct PictureBox {
    int x0, y0, x1, y1;
    bool Overlaps(const PictureBox& o) const {
        return x0 < o.x1 && o.x0 < x1 && y0 < o.y1 && o.y0 < y1;
    }
    int Area() const { return (x1 - x0) * (y1 - y0); }
};

// Where the world camera draws a world point, in picture pixels; (-1, -1) with no camera.
inline engine::Vector2 OnPicture(const engine::Scene& scene, engine::Vector3 world) {
    std::vector<engine::Camera*> cameras;
    engine::CollectCameras(scene, cameras);
    WorldView view;
    view.camera = cameras.empty() ? nullptr : cameras.front();
    return view.camera ? view.ToPainter(world) : engine::Vector2{-1, -1};
}

// The picture's box of a UI graphic, from the UI's draw list; nullopt when not drawn.
inline std::optional<PictureBox> UiBoxOf(const engine::UiSystem& ui,
                                         const engine::Graphic* graphic) {
    for (const engine::UiDrawItem& item : ui.drawList()) {
        if (item.graphic != graphic) {
            continue;
        }
        const engine::Rect& r = item.rect;
        engine::Vector2 a = item.toCanvas.Apply({r.x, r.y}) * item.scaleFactor;
        engine::Vector2 b = item.toCanvas.Apply({r.x + r.width, r.y + r.height}) * item.scaleFactor;
        return PictureBox{
            static_cast<int>(std::min(a.x, b.x)), static_cast<int>(1920 - std::max(a.y, b.y)),
            static_cast<int>(std::max(a.x, b.x)), static_cast<int>(1920 - std::min(a.y, b.y))};
    }
    return std::nullopt;
}

}  // namespace desktop::testing
