#include "engine/bundle/TemplateAsset.h"

#include "engine/reflect/Instantiate.h"
#include "engine/reflect/SceneJson.h"

namespace engine {

Result<std::shared_ptr<TemplateAsset>> TemplateAsset::Load(std::string_view json,
                                                           std::string_view name) {
    using R = Result<std::shared_ptr<TemplateAsset>>;
    std::shared_ptr<TemplateAsset> asset(new TemplateAsset());
    asset->name_ = std::string(name);
    asset->holder_ = std::make_unique<Scene>();
    auto root = LoadTemplate(*asset->holder_, json, name);
    if (!root.ok()) {
        return R::Failure(root.error);
    }
    asset->root_ = root.value;
    return R::Success(std::move(asset));
}

GameObject* TemplateAsset::Instantiate(Scene& scene, GameObject* parent) const {
    return engine::Instantiate(*root_, scene, parent);
}

}  // namespace engine
