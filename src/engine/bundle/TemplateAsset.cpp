#include "engine/bundle/TemplateAsset.h"

#include "engine/reflect/Instantiate.h"
#include "engine/reflect/SceneJson.h"

namespace engine {

Outcome<std::shared_ptr<TemplateAsset>> TemplateAsset::Load(std::string_view json,
                                                           std::string_view name) {
    using R = Outcome<std::shared_ptr<TemplateAsset>>;
    std::shared_ptr<TemplateAsset> asset(new TemplateAsset());
    asset->name_ = std::string(name);
    asset->holder_ = std::make_unique<Scene>();
    auto root = LoadTemplate(*asset->holder_, json, name);
    if (!root.ok()) {
        return R::Fail(root.error());
    }
    asset->root_ = root.value();
    return R::Ok(std::move(asset));
}

GameObject* TemplateAsset::Instantiate(Scene& scene, GameObject* parent) const {
    return engine::Instantiate(*root_, scene, parent);
}

}  // namespace engine
