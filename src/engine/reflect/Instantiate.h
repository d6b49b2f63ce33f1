#pragma once
// Deep copies of object trees through the type registry.

#include "engine/core/GameObject.h"

namespace engine {
class Scene;
}

namespace engine {

// Copies `original` and its whole subtree, every component field by field, into the
// original's scene under `parent` (a root when null). References into the copied tree
// point to the copies; references leaving it are kept. Each copy keeps its original's
// own active flag, so a copy of an inactive template stays inactive and wakes at its
// first activation; an active copy wakes as one tree once every field is set.
// Returns null, copying nothing, when a component in the tree is not reflected.
GameObject* Instantiate(const GameObject& original, GameObject* parent = nullptr);
// The same into `scene` (a template's tree lives in a scene of its own); `parent`, when
// given, must belong to `scene`, else nothing is copied (logged).
GameObject* Instantiate(const GameObject& original, Scene& scene, GameObject* parent);

}  // namespace engine
