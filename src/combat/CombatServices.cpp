/*
 * Publishes one set of application services on a scene for as long as the object lives, and lets
 * combat components find it through the scene they belong to.
 */
#include "combat/CombatServices.h"

#include "engine/core/Component.h"
#include "engine/core/Scene.h"
#include "engine/log/Log.h"

namespace combat {

CombatServices::CombatServices(engine::Scene& scene, Parts parts)
    : scene_(scene), parts_(std::move(parts)) {
    scene_.Provide<CombatServices>(this);
}

CombatServices::~CombatServices() {
    // Withdraws only its own registration, so destroying an older instance leaves a newer one that
    // has taken its place.
    if (scene_.Service<CombatServices>() == this) {
        scene_.Provide<CombatServices>(nullptr);
    }
}

CombatServices* CombatServices::Find(const engine::Scene& scene) {
    return scene.Service<CombatServices>();
}

CombatServices* CombatServices::Of(const engine::Component& user) {
    CombatServices* services = Find(user.scene());
    if (!services) {
        engine::Log::Error(std::string(user.TypeName()) + " on " + user.DisplayName() +
                           ": no combat services in this scene");
    }
    return services;
}

}  // namespace combat
