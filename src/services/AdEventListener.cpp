/*
 * Relays ad SDK events to a RewardedVideoMgr between OnEnable and OnDisable. Awake has to settle
 * RVMgr first, because OnEnable does nothing without it. The stored subscription id also marks the
 * enabled state, so repeated calls neither subscribe nor unsubscribe twice.
 */
#include "services/AdEventListener.h"

#include "engine/log/Log.h"

RewardedVideoMgr* AdEventListener::RVMgrInstance = nullptr;

AdEventListener::AdEventListener(AdService& sdk) : sdk_(sdk) {}

AdEventListener::~AdEventListener() {
    // The handlers capture `this`, so the subscription must end before the object does.
    OnDisable();
}

bool AdEventListener::Awake(RewardedVideoMgr* sameObjectMgr) {
    if (RVMgr == nullptr) {
        RVMgr = sameObjectMgr;
    }
    // Each Awake overwrites the shared pointer, with null too when no manager was found.
    RVMgrInstance = RVMgr;
    if (RVMgr == nullptr) {
        engine::Log::Error(
            "AdEventListener: the RewardedVideoMgr reference is missing; set it in the scene");
        return false;
    }
    return true;
}

void AdEventListener::OnEnable() {
    if (subscription_ || RVMgr == nullptr) {
        return;
    }
    AdEventHandlers handlers;
    handlers.onRewardedVideoLoaded = [this](const std::string& adUnitId) {
        const std::vector<AdReward>& rewards = sdk_.GetAvailableRewards(adUnitId);
        RVMgr->AdLoaded(adUnitId);
        RVMgr->LoadAvailableRewards(adUnitId, &rewards);
    };
    // Failure to load is left to the periodic and on-demand requests.
    handlers.onRewardedVideoFailed = [](const std::string&, const std::string&) {};
    handlers.onRewardedVideoFailedToPlay = [this](const std::string&, const std::string&) {
        RVMgr->StateUpdate(false);
    };
    handlers.onRewardedVideoReceivedReward = [this](const std::string&, const std::string&, float) {
        // The reward is only noted here; the close handler reads the flag and reports it to the
        // script.
        RVMgr->IsAdRewarded = true;
    };
    handlers.onRewardedVideoClosed = [this](const std::string& adUnitId) {
        RVMgr->AdDismissed(adUnitId);
        RVMgr->ExcAdLuaCallback(RVMgr->IsAdRewarded);
        RVMgr->StateUpdate(false);
    };
    subscription_ = sdk_.Subscribe(std::move(handlers));
}

void AdEventListener::OnDisable() {
    if (subscription_) {
        sdk_.Unsubscribe(*subscription_);
        subscription_.reset();
    }
}
