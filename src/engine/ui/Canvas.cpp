/*
 * Works out the canvas scale, looks for enabled canvases above, and registers with the scene's
 * UiSystem while enabled, if there is one.
 */
#include "engine/ui/Canvas.h"

#include <algorithm>
#include <cmath>

#include "engine/core/GameObject.h"
#include "engine/core/Scene.h"
#include "engine/ui/UiSystem.h"

namespace engine {

float Canvas::ScaleFor(Vector2 screen) const {
    if (referenceResolution.x <= 0 || referenceResolution.y <= 0 || screen.x <= 0 ||
        screen.y <= 0) {
        return 1;
    }
    float match = std::clamp(matchWidthOrHeight, 0.0f, 1.0f);
    // In log space opposite ratios cancel: a screen twice the reference width and half its height
    // gives logs 1 and -1, so match 0.5 yields exp2(0) = 1, where averaging 2 and 0.5 would give
    // 1.25.
    float logWidth = std::log2(screen.x / referenceResolution.x);
    float logHeight = std::log2(screen.y / referenceResolution.y);
    return std::exp2(logWidth + (logHeight - logWidth) * match);
}

bool Canvas::isRootCanvas() const {
    for (GameObject* up = gameObject().parent(); up; up = up->parent()) {
        if (auto* c = up->GetComponent<Canvas>(); c && c->IsActiveAndEnabled()) {
            return false;
        }
    }
    return true;
}

void Canvas::OnEnable() {
    if (auto* ui = scene().Service<UiSystem>()) {
        ui->Register(*this);
    }
}

void Canvas::OnDisable() {
    if (auto* ui = scene().Service<UiSystem>()) {
        ui->Unregister(*this);
    }
}

}  // namespace engine
