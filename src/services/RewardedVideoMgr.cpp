/*
 * Tracks which ad units have a video loaded and carries one script callback from the show request
 * to the ad's result. SDK events set or clear the loaded flags, and ShowRewardedVideo() consults
 * them before it plays anything. New videos are requested by a timer, after a dismissal and
 * whenever a check finds none loaded. The callback waits in rewardedCallback until
 * ExcAdLuaCallback() consumes it, while StateUpdate() separately reports whether an ad is playing.
 */
#include "services/RewardedVideoMgr.h"

#include "engine/log/Log.h"
#include "services/AdEventListener.h"

RewardedVideoMgr* RewardedVideoMgr::instance = nullptr;

RewardedVideoMgr::RewardedVideoMgr(AdService& sdk, AdConfig config)
    : _rewardedVideoAdUnits(std::move(config.rewardedVideoAdUnits)),
      sdk_(sdk),
      requestParams_(std::move(config.requestParams)) {}

RewardedVideoMgr::~RewardedVideoMgr() {
    // The shared references must not outlive the component.
    if (instance == this) {
        instance = nullptr;
    }
    if (AdEventListener::RVMgrInstance == this) {
        AdEventListener::RVMgrInstance = nullptr;
    }
}

RewardedVideoMgr* RewardedVideoMgr::getInstance() {
    if (instance == nullptr) {
        // The listener's manager is kept once found, so later changes of RVMgrInstance go
        // unnoticed until `instance` is cleared. The result is null while neither is set.
        instance = AdEventListener::RVMgrInstance;
    }
    return instance;
}

void RewardedVideoMgr::Awake() {
    // Must run before the first load event, because it sets the configured units to false and
    // would wipe a flag already set.
    AddAdUnitsToStateMaps(_rewardedVideoAdUnits);
}

void RewardedVideoMgr::Start() {
    sdk_.InitializeRewardedVideos(_rewardedVideoAdUnits);
}

void RewardedVideoMgr::Update(float dt) {
    adTimer += dt;
    if (adTimer >= kRequestPeriodSeconds) {
        RequestRewardedVideo();
        // Reset to zero instead of reduced by the period, so the excess is dropped: 119.9 s plus a
        // 0.5 s frame makes one request and starts again from 0, and a single 300 s frame also
        // makes just one.
        adTimer = 0;
    }
}

void RewardedVideoMgr::AddAdUnitsToStateMaps(const std::vector<std::string>& units) {
    for (const std::string& unit : units) {
        _adUnitToLoadedMappings[unit] = false;
    }
}

void RewardedVideoMgr::RequestRewardedVideo() {
    sdk_.RequestRewardedVideo(sdk_.ConfiguredAdUnitId(), requestParams_);
}

bool RewardedVideoMgr::IsCanLookRewardedVideo() {
    // find() is used so that an unknown unit counts as not loaded without gaining an entry.
    auto found = _adUnitToLoadedMappings.find(sdk_.ConfiguredAdUnitId());
    bool loaded = found != _adUnitToLoadedMappings.end() && found->second;
    engine::Log::Info(loaded ? "True" : "False");
    if (!loaded) {
        // Asking has a side effect: each check that finds no video also requests one.
        RequestRewardedVideo();
    }
    return loaded;
}

std::optional<std::string> RewardedVideoMgr::GetCustomData(const std::string& value) {
    // _rvCustomData starts out as this placeholder, so no custom data is passed until it is
    // changed. An empty string is not the placeholder and is passed on as it is.
    if (value == _customDataDefaultText) {
        return std::nullopt;
    }
    return value;
}

void RewardedVideoMgr::ShowRewardedVideo(BoolCallback callback) {
    IsAdRewarded = false;
    if (IsCanLookRewardedVideo()) {
        if (!_rewardedVideoAdUnits.empty()) {
            sdk_.ShowRewardedVideo(_rewardedVideoAdUnits.front(), GetCustomData(_rvCustomData));
        }
        // Replaces a callback still waiting from an earlier show, which is then not called.
        rewardedCallback = std::move(callback);
        StateUpdate(true);
        return;
    }
    // Nothing was loaded, and the check above has already requested a video. Without a callback
    // the playing state is not reported or changed either.
    if (callback) {
        callback(false);
        StateUpdate(false);
    }
}

void RewardedVideoMgr::StateUpdate(bool isPlaying) {
    if (LuaStateCallback) {
        // Called before isAdPlaying changes, so a callback that reads the field still sees the old
        // value; its argument is the new one.
        LuaStateCallback(isPlaying);
    }
    isAdPlaying = isPlaying;
}

void RewardedVideoMgr::ExcAdLuaCallback(bool isSuccess) {
    if (!rewardedCallback) {
        return;
    }
    // Cleared first, so a callback that asks for the next video keeps its new callback.
    BoolCallback callback = std::move(rewardedCallback);
    // A moved-from std::function has an unspecified state, so it is emptied explicitly; a second
    // result then finds no callback and does nothing.
    rewardedCallback = nullptr;
    callback(isSuccess);
}

void RewardedVideoMgr::AdLoaded(const std::string& adUnitId) {
    _adUnitToLoadedMappings[adUnitId] = true;
}

void RewardedVideoMgr::AdDismissed(const std::string& adUnitId) {
    // Cleared before the request, so a load reported from within that request is not overwritten.
    _adUnitToLoadedMappings[adUnitId] = false;
    RequestRewardedVideo();
}

void RewardedVideoMgr::LoadAvailableRewards(const std::string& adUnitId,
                                            const std::optional<std::vector<AdReward>>& rewards) {
    LoadAvailableRewards(adUnitId, rewards ? &*rewards : nullptr);
}

void RewardedVideoMgr::LoadAvailableRewards(const std::string& adUnitId,
                                            const std::vector<AdReward>* rewards) {
    if (rewards == nullptr) {
        // No list removes the unit's entry, whereas an empty list keeps an entry without rewards.
        _adUnitToRewardsMapping.erase(adUnitId);
        return;
    }
    // Assigned over the unit's entry, which keeps its storage from the last load.
    auto found = _adUnitToRewardsMapping.find(adUnitId);
    if (found == _adUnitToRewardsMapping.end()) {
        found = _adUnitToRewardsMapping.emplace(adUnitId, std::vector<AdReward>{}).first;
    }
    found->second = *rewards;
    logLine_.assign("add Reward:").append(adUnitId);
    engine::Log::Info(logLine_);
}

void RewardedVideoMgr::SdkInitialized() {
    UpdateConsentValues();
}

void RewardedVideoMgr::UpdateConsentValues() {
    _canCollectPersonalInfo = sdk_.CanCollectPersonalInfo();
    _currentConsentStatus = sdk_.CurrentConsentStatus();
    _shouldShowConsentDialog = sdk_.ShouldShowConsentDialog();
    _isGdprApplicable = sdk_.IsGdprApplicable();
}

void RewardedVideoMgr::ConsentStatusChanged(ConsentStatus, ConsentStatus newStatus,
                                            bool canCollectPersonalInfo) {
    _currentConsentStatus = newStatus;
    _canCollectPersonalInfo = canCollectPersonalInfo;
    // The event carries the status and the permission but not this answer, so the SDK is asked
    // again. _isGdprApplicable keeps the value from UpdateConsentValues().
    _shouldShowConsentDialog = sdk_.ShouldShowConsentDialog();
}

void RewardedVideoMgr::ConsentDialogFailed(const std::string& message) {
    engine::Log::Info("Reward Video ConsentDialogFailed: " + message);
}

void RewardedVideoMgr::ConsentDialogDismissed(const std::string& message) {
    engine::Log::Info("Reward Video ConsentDialogDismissed: " + message);
}
