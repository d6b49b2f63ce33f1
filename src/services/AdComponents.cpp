/*
 * Passes the scene's frame time to the rewarded video manager and destroys a listener that finds
 * no manager to use.
 */
#include "services/AdComponents.h"

#include "engine/core/GameObject.h"
#include "engine/core/Scene.h"

void RewardedVideoMgrComponent::Update() {
    mgr.Update(scene().time().deltaTime);
}

void AdEventListenerComponent::Awake() {
    auto* sameObject = gameObject().GetComponent<RewardedVideoMgrComponent>();
    if (!listener.Awake(sameObject != nullptr ? &sameObject->mgr : nullptr)) {
        scene().Destroy(*this);
    }
}
