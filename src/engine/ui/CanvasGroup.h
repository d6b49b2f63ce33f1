#pragma once
// Fades and locks a whole subtree: its alpha multiplies into everything drawn below it,
// interactable false makes buttons below ignore the pointer, and blocksRaycasts false
// lets pointer events pass through the subtree to what lies beneath. A group with
// ignoreParentGroups starts afresh instead of combining with the groups above it.

#include "engine/core/Component.h"

namespace engine {

class GameObject;

class CanvasGroup : public Component {
public:
    const char* TypeName() const override { return "CanvasGroup"; }
    bool WantsUpdate() const override { return false; }

    float alpha = 1;  // 0..1
    bool interactable = true;
    bool blocksRaycasts = true;
    bool ignoreParentGroups = false;
};

// Whether groups above and on `object` allow interaction (enabled groups only).
bool GroupsAllowInteraction(const GameObject& object);

}  // namespace engine
