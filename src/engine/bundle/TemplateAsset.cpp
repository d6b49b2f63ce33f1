/*
 * Loads a template into a private holder scene and makes copies of it in other scenes. The asset
 * registers itself as a service of that holder, which is how a bare GameObject can be traced back
 * to its template and its stored active flag.
 */
#include "engine/bundle/TemplateAsset.h"

#include <nlohmann/json.hpp>

#include "engine/reflect/Instantiate.h"
#include "engine/reflect/SceneJson.h"

namespace engine {

Outcome<std::shared_ptr<TemplateAsset>> TemplateAsset::Load(std::string_view json,
                                                            std::string_view name) {
    using R = Outcome<std::shared_ptr<TemplateAsset>>;
    // The constructor is private, so make_shared could not call it.
    std::shared_ptr<TemplateAsset> asset(new TemplateAsset());
    asset->name_ = std::string(name);
    asset->holder_ = std::make_unique<Scene>();
    auto root = LoadTemplate(*asset->holder_, json, name);
    if (!root.ok()) {
        return R::Fail(root.error());
    }
    asset->root_ = root.value();
    // The load keeps the root inactive whatever the file says; copies follow the file.
    auto doc = nlohmann::json::parse(json, nullptr, false);
    // A missing or non-boolean "active" leaves the flag at its default, true.
    if (doc.is_object() && doc.contains("active") && doc["active"].is_boolean()) {
        asset->root_active_ = doc["active"].get<bool>();
    }
    asset->holder_->Provide<TemplateAsset>(asset.get());
    return R::Ok(std::move(asset));
}

GameObject* TemplateAsset::Instantiate(Scene& scene, GameObject* parent) const {
    GameObject* copy = engine::Instantiate(*root_, scene, parent);
    // The copy is activated only after the whole tree has been built.
    if (copy && root_active_) {
        scene.SetActive(std::span<GameObject* const>(&copy, 1), true);
    }
    return copy;
}

const TemplateAsset* TemplateAsset::Of(const GameObject& object) {
    const TemplateAsset* asset = object.scene().Service<TemplateAsset>();
    // Children of the template share the holder scene and find the same service, so the root
    // comparison is what rules them out.
    return asset && asset->root_ == &object ? asset : nullptr;
}

GameObject* InstantiateObject(const GameObject& original, Scene& scene, GameObject* parent) {
    if (const TemplateAsset* asset = TemplateAsset::Of(original)) {
        return asset->Instantiate(scene, parent);
    }
    return Instantiate(original, scene, parent);
}

}  // namespace engine
