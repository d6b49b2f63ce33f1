#pragma once
// Keeps one rewarded video ready, shows it when a script asks and tells the script
// whether the reward was earned. Re-requests every 120 s of frame time and records the
// SDK's consent state. Driven by AdEventListener, which relays the SDK's events.
//
// Component lifecycle: construct, Awake() when created, Start() when first run, Update(dt)
// every frame. Main thread only.

#include <functional>
#include <map>
#include <optional>
#include <string>
#include <vector>

#include "services/AdService.h"

// Ad settings of the build.
struct AdConfig {
    // The rewarded units; the first is the one shown. Must name the SDK's configured unit.
    std::vector<std::string> rewardedVideoAdUnits;
    AdRequestParams requestParams;  // sent with every video request
};

using BoolCallback = std::function<void(bool)>;

class RewardedVideoMgr {
public:
    static constexpr float kRequestPeriodSeconds = 120.0f;

    static inline const std::string REWARDED_INSTANCE_ID = "0";
    static inline const std::string INTERSTITIAL_INSTANCE_ID = "0";
    static inline const std::string _customDataDefaultText = "Optional custom data";

    // `sdk` must outlive this object.
    RewardedVideoMgr(AdService& sdk, AdConfig config);
    ~RewardedVideoMgr();
    RewardedVideoMgr(const RewardedVideoMgr&) = delete;
    RewardedVideoMgr& operator=(const RewardedVideoMgr&) = delete;

    // The shared instance: the one set here, else the one AdEventListener published.
    static RewardedVideoMgr* getInstance();
    static RewardedVideoMgr* instance;

    void Awake();
    void Start();
    void Update(float dt);

    // Offered to the scripts.
    void SetLuaCallback(BoolCallback callback) { LuaStateCallback = std::move(callback); }
    void ShowRewardedVideo(BoolCallback callback);
    void RequestRewardedVideo();
    bool IsCanLookRewardedVideo();
    void ExcAdLuaCallback(bool isSuccess = false);
    void StateUpdate(bool isPlaying);
    static std::string GetAdvertiserId() { return ""; }

    // SDK event handling, called by AdEventListener.
    void AdLoaded(const std::string& adUnitId);
    void AdDismissed(const std::string& adUnitId);
    void LoadAvailableRewards(const std::string& adUnitId,
                              const std::optional<std::vector<AdReward>>& rewards);
    // The same without a copy of the list; null when there is none.
    void LoadAvailableRewards(const std::string& adUnitId, const std::vector<AdReward>* rewards);

    // Consent bookkeeping.
    void SdkInitialized();
    void ConsentStatusChanged(ConsentStatus oldStatus, ConsentStatus newStatus,
                              bool canCollectPersonalInfo);
    void ConsentDialogLoaded(bool value) { _consentDialogLoaded = value; }
    void ConsentDialogFailed(const std::string& message);
    void ConsentDialogDismissed(const std::string& message);

    // Not offered to the scripts.
    void AddAdUnitsToStateMaps(const std::vector<std::string>& units);
    void UpdateConsentValues();
    static std::optional<std::string> GetCustomData(const std::string& value);

    bool HasRewardedCallback() const { return static_cast<bool>(rewardedCallback); }

    BoolCallback rewardedCallback;
    bool isAdPlaying = false;
    bool isApplicationPauseing = false;
    bool IsAdRewarded = false;
    BoolCallback LuaStateCallback;
    std::map<std::string, bool> _adUnitToLoadedMappings;
    std::map<std::string, std::vector<AdReward>> _adUnitToRewardsMapping;
    std::vector<std::string> _rewardedVideoAdUnits;
    float adTimer = 0;
    std::string _rvCustomData = _customDataDefaultText;
    bool _canCollectPersonalInfo = false;
    ConsentStatus _currentConsentStatus = ConsentStatus::Unknown;
    bool _shouldShowConsentDialog = false;
    std::optional<bool> _isGdprApplicable = false;
    bool _consentDialogLoaded = false;

private:
    AdService& sdk_;
    AdRequestParams requestParams_;
    std::string logLine_;  // reused, so a load logs without allocating once it has grown
};
