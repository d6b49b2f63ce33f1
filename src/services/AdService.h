#pragma once
// The ad mediation SDK as the game uses it: rewarded videos and consent values. Events
// are delivered on the main thread to every subscribed set of handlers.

#include <functional>
#include <optional>
#include <string>
#include <vector>

struct AdReward {
    std::string label;
    int amount = 0;
};

enum class ConsentStatus { Unknown, Denied, DoNotTrack, PotentialWhitelist, Consented };

struct AdRequestParams {
    std::string keywords;  // comma-separated targeting keywords
    double latitude = 0;   // degrees
    double longitude = 0;  // degrees
    std::string customerId;
};

// Any handler may be empty.
struct AdEventHandlers {
    std::function<void(const std::string& adUnitId)> onRewardedVideoLoaded;
    std::function<void(const std::string& adUnitId, const std::string& error)>
        onRewardedVideoFailed;  // failed to load
    std::function<void(const std::string& adUnitId, const std::string& error)>
        onRewardedVideoFailedToPlay;
    std::function<void(const std::string& adUnitId, const std::string& label, float amount)>
        onRewardedVideoReceivedReward;
    std::function<void(const std::string& adUnitId)> onRewardedVideoClosed;
};

class AdService {
public:
    using SubscriptionId = int;

    virtual ~AdService() = default;

    // The ad unit configured on the SDK's own manager; used for requests.
    virtual const std::string& ConfiguredAdUnitId() const = 0;
    virtual void InitializeRewardedVideos(const std::vector<std::string>& adUnitIds) = 0;
    virtual void RequestRewardedVideo(const std::string& adUnitId,
                                      const AdRequestParams& params) = 0;
    // No custom data is sent when `customData` is none.
    virtual void ShowRewardedVideo(const std::string& adUnitId,
                                   const std::optional<std::string>& customData) = 0;
    // Valid until the next call.
    virtual const std::vector<AdReward>& GetAvailableRewards(const std::string& adUnitId) = 0;

    virtual bool CanCollectPersonalInfo() const = 0;
    virtual ConsentStatus CurrentConsentStatus() const = 0;
    virtual bool ShouldShowConsentDialog() const = 0;
    virtual std::optional<bool> IsGdprApplicable() const = 0;

    virtual SubscriptionId Subscribe(AdEventHandlers handlers) = 0;
    virtual void Unsubscribe(SubscriptionId id) = 0;
};
