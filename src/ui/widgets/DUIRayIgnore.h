#pragma once
// Makes a UI element (and its children) transparent to pointer hits: presses, clicks and
// drags reach whatever lies beneath it.

#include "engine/core/Component.h"
#include "engine/ui/EventHandlers.h"

namespace luagame {

class DUIRayIgnore : public engine::Component, public engine::RaycastFilter {
public:
    const char* TypeName() const override { return "DUIRayIgnore"; }
    bool WantsUpdate() const override { return false; }
    bool IsRaycastLocationValid(engine::Vector2) const override { return false; }
};

}  // namespace luagame
