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
    // Whether the file's root is active: copies take this flag (the tree kept here is
    // inactive either way).
    bool rootActive() const { return root_active_; }
    // A copy of the tree in `scene` under `parent` (a root of `scene` when null), active
    // as the file says and awake when active; null when a component of the tree cannot
    // be copied (logged).
    GameObject* Instantiate(Scene& scene, GameObject* parent = nullptr) const;

    // The template whose root `object` is, or null for any other object.
    static const TemplateAsset* Of(const GameObject& object);

private:
    TemplateAsset() = default;
    std::string name_;
    std::unique_ptr<Scene> holder_;
    GameObject* root_ = nullptr;
    bool root_active_ = true;
};

// A copy of `original` in `scene` under `parent`: a template's copy when `original` is
// a template's root (active as its file says), else an ordinary Instantiate. What the
// scripts' GameObject.Instantiate calls.
GameObject* InstantiateObject(const GameObject& original, Scene& scene, GameObject* parent);
using TemplatePtr = std::shared_ptr<const TemplateAsset>;

}  // namespace engine
