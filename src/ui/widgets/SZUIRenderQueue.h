#pragma once
// Forces the drawing queue of its object's renderer: the renderer's shared material gets
// `renderQueue` when first run and then every frame, so a material changed elsewhere is
// set back. The material is shared, so every renderer using it moves with it.

#include "engine/core/Component.h"

namespace luagame {

class SZUIRenderQueue : public engine::Component {
public:
    const char* TypeName() const override { return "SZUIRenderQueue"; }

    void Start() override;
    void Update() override;

    int renderQueue = 3000;    // the queue to give the material; lower queues draw first
    bool runOnlyOnce = false;  // apply once, then switch the component off

private:
    void Apply();
};

}  // namespace luagame
