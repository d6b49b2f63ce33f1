#pragma once
// A scene-object template (the scene JSON format, one root object) loaded from an asset.
// Its tree lives in a scene of its own that never runs, with the root inactive: nothing
// in it wakes, and the game scene's Find never sees it. Copies go into the game scene
// (Instantiate), where they wake at their first activation.
//
// The root is an ordinary GameObject while the asset lives, so scripts hold it as one
// and pass it to GameObject.Instantiate; once the asset is gone it reads as destroyed.

#include <memory>
#include <string>
#include <string_view>

#include "engine/core/Outcome.h"
#include "engine/core/Scene.h"

namespace engine {

class TemplateAsset {
public:
    // Errors name `name` and the object path, as scene loading does; nothing is kept.
    static Outcome<std::shared_ptr<TemplateAsset>> Load(std::string_view json,
                                                       std::string_view name);

    const std::string& name() const { return name_; }
    GameObject& root() const { return *root_; }
    // A copy of the tree in `scene` under `parent` (a root of `scene` when null); null
    // when a component of the tree cannot be copied (logged).
    GameObject* Instantiate(Scene& scene, GameObject* parent = nullptr) const;

private:
    TemplateAsset() = default;
    std::string name_;
    std::unique_ptr<Scene> holder_;
    GameObject* root_ = nullptr;
};
using TemplatePtr = std::shared_ptr<const TemplateAsset>;

}  // namespace engine
