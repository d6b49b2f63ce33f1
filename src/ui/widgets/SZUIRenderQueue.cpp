/*
 * Start and Update both go through Apply, which leaves an object without a sprite renderer or a
 * shared material untouched.
 */
#include "ui/widgets/SZUIRenderQueue.h"

#include "engine/core/GameObject.h"
#include "engine/render/SpriteRenderer.h"

namespace luagame {

void SZUIRenderQueue::Start() {
    Apply();
}

void SZUIRenderQueue::Update() {
    Apply();
}

void SZUIRenderQueue::Apply() {
    if (auto* renderer = gameObject().GetComponent<engine::SpriteRenderer>()) {
        if (renderer->sharedMaterial) {
            renderer->sharedMaterial->renderQueue = renderQueue;
        }
    }
    // Switches off even when no renderer or material was found above.
    if (runOnlyOnce) {
        SetEnabled(false);
    }
}

}  // namespace luagame
