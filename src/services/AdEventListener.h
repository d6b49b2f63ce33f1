#pragma once
// Subscribes to the ad SDK's events while enabled and turns them into calls on the
// RewardedVideoMgr of the same scene object.

#include <optional>

#include "services/AdService.h"
#include "services/RewardedVideoMgr.h"

class AdEventListener {
public:
    explicit AdEventListener(AdService& sdk);
    ~AdEventListener();
    AdEventListener(const AdEventListener&) = delete;
    AdEventListener& operator=(const AdEventListener&) = delete;

    // When created: takes `sameObjectMgr` unless RVMgr was set, and publishes it. Returns
    // false (after logging) when there is none; the owner then destroys the listener.
    bool Awake(RewardedVideoMgr* sameObjectMgr);
    void OnEnable();
    void OnDisable();

    RewardedVideoMgr* RVMgr = nullptr;  // not owned
    static RewardedVideoMgr* RVMgrInstance;

private:
    AdService& sdk_;
    std::optional<AdService::SubscriptionId> subscription_;
};
