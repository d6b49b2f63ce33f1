#include "combat/CombatServices.h"

#include "engine/core/GameObject.h"
#include "engine/core/Scene.h"
#include "engine/log/Log.h"

namespace combat {

CombatServices& CombatServices::Install(engine::Scene& scene, Parts parts) {
    if (CombatServices* existing = Find(scene)) {
        return *existing;
    }
    engine::GameObject& holder = scene.CreateGameObject(kObjectName);
    scene.MarkPersistent(holder);
    return holder.AddComponent<CombatServices>(parts);
}

CombatServices* CombatServices::Find(engine::Scene& scene) {
    engine::GameObject* holder = scene.Find(std::string("/") + kObjectName);
    return holder ? holder->GetComponent<CombatServices>() : nullptr;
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
