/*
 * Draws the world once per camera from lists gathered beforehand. Prepare collects the cameras and
 * the draw items and looks up the scene's UI system; Draw then walks the same item list for each
 * camera, with the shared view pointed at that camera. Prepare has to come first in a frame, since
 * Draw uses just what it left behind.
 */
#include "platform/desktop/WorldDrawing.h"

#include "engine/anim/SkeletonAnimation.h"
#include "engine/core/Scene.h"
#include "engine/render/SpriteRenderer.h"
#include "engine/render/TextMesh.h"
#include "engine/ui/UiSystem.h"
#include "platform/desktop/Painter.h"
#include "platform/desktop/SpriteDrawing.h"
#include "platform/desktop/TextMeshDrawing.h"

namespace desktop {

WorldDrawer::WorldDrawer() {
    // ui_ is read when a name is looked up, not here, so Prepare can switch scenes without
    // rebuilding the function.
    view_.findSprite = [this](const std::string& name) {
        return ui_ ? ui_->ResolveSprite(name) : nullptr;
    };
}

bool WorldDrawer::Prepare(engine::Scene& scene) {
    engine::CollectCameras(scene, cameras_);
    items_.clear();
    if (cameras_.empty()) {
        return false;
    }
    engine::CollectDrawList(scene, items_);
    ui_ = scene.Service<engine::UiSystem>();
    return true;
}

void WorldDrawer::Draw(Painter& painter) {
    for (const engine::Camera* camera : cameras_) {
        view_.camera = camera;
        for (const engine::DrawItem& item : items_) {
            switch (item.kind) {
                case engine::DrawItem::Kind::Sprite:
                    // The casts are unchecked: they rely on kind matching the component's real
                    // type.
                    DrawSprite(static_cast<const engine::SpriteRenderer&>(*item.component), view_,
                               painter);
                    break;
                case engine::DrawItem::Kind::Text:
                    DrawTextMesh(static_cast<const engine::TextMesh&>(*item.component), view_,
                                 painter);
                    break;
                case engine::DrawItem::Kind::Skeleton:
                    skeletons_.Draw(static_cast<engine::SkeletonAnimation&>(*item.component), view_,
                                    painter);
                    break;
            }
        }
    }
}

}  // namespace desktop
