#pragma once
// RewardedVideoMgr and AdEventListener as scene components, so the frame loop drives
// them: the manager wakes, starts and counts its request period with the frame time; the
// listener listens while enabled. Put the manager on the object first.

#include "engine/core/Component.h"
#include "services/AdEventListener.h"
#include "services/AdService.h"
#include "services/RewardedVideoMgr.h"

class RewardedVideoMgrComponent : public engine::Component {
public:
    // `sdk` must outlive the component.
    RewardedVideoMgrComponent(AdService& sdk, AdConfig config) : mgr(sdk, std::move(config)) {}

    const char* TypeName() const override { return "RewardedVideoMgr"; }
    void Awake() override { mgr.Awake(); }
    void Start() override { mgr.Start(); }
    void Update() override;

    RewardedVideoMgr mgr;
};

class AdEventListenerComponent : public engine::Component {
public:
    explicit AdEventListenerComponent(AdService& sdk) : listener(sdk) {}

    const char* TypeName() const override { return "AdEventListener"; }
    // Without a RewardedVideoMgr on its object the listener logs and destroys itself.
    void Awake() override;
    void OnEnable() override { listener.OnEnable(); }
    void OnDisable() override { listener.OnDisable(); }
    bool WantsUpdate() const override { return false; }

    AdEventListener listener;
};
