#pragma once
// Desktop stand-in for the ad mediation SDK. A request loads a "video" after a short
// delay; showing it runs a countdown overlay (drawn by the desktop front end), grants the
// reward when watched to the end and then closes. Every outcome the real SDK can give is a
// setting, so tests can drive each path. Events are queued and delivered from Update(dt),
// which the frame loop calls on the main thread. A frame in which it requests, loads or
// delivers allocates nothing once its units are known and its reserves are not exceeded.

#include <deque>
#include <map>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "services/AdService.h"

struct DesktopAdSettings {
    std::string adUnitId;           // the unit configured on the SDK's manager
    float loadDelaySeconds = 1.0f;  // from request to "loaded"
    float videoSeconds = 5.0f;      // length of a showing
    bool fill = true;               // false: every load fails with "no fill"
    bool failToLoad = false;        // every load fails with a network error
    bool failToPlay = false;        // every showing fails to start
    float closeEarlyAfter = -1.0f;  // >= 0: the player closes the showing after this long
    AdReward reward{"coins", 1};
    // Consent values the stand-in reports.
    bool canCollectPersonalInfo = true;
    ConsentStatus consentStatus = ConsentStatus::Unknown;
    bool shouldShowConsentDialog = false;
    std::optional<bool> gdprApplicable = false;
};

// What the front end draws while a video is shown.
struct AdOverlayState {
    bool visible = false;
    float secondsLeft = 0;
    std::string adUnitId;
};

class DesktopAdService : public AdService {
public:
    explicit DesktopAdService(DesktopAdSettings settings);

    const std::string& ConfiguredAdUnitId() const override { return settings.adUnitId; }
    void InitializeRewardedVideos(const std::vector<std::string>& adUnitIds) override;
    void RequestRewardedVideo(const std::string& adUnitId, const AdRequestParams& params) override;
    void ShowRewardedVideo(const std::string& adUnitId,
                           const std::optional<std::string>& customData) override;
    const std::vector<AdReward>& GetAvailableRewards(const std::string& adUnitId) override;

    bool CanCollectPersonalInfo() const override { return settings.canCollectPersonalInfo; }
    ConsentStatus CurrentConsentStatus() const override { return settings.consentStatus; }
    bool ShouldShowConsentDialog() const override { return settings.shouldShowConsentDialog; }
    std::optional<bool> IsGdprApplicable() const override { return settings.gdprApplicable; }

    SubscriptionId Subscribe(AdEventHandlers handlers) override;
    void Unsubscribe(SubscriptionId id) override;

    // Advances loads and the showing by `dt` seconds and delivers the queued events.
    void Update(float dt);
    AdOverlayState Overlay() const;
    // The overlay's close button: ends the showing now; no reward unless already granted.
    void Close();

    // What the stand-in was asked, for tests and the debug overlay. The unit names the
    // stand-in's own copy and the parameters its copy of each distinct set, so recording a
    // request copies no string.
    struct Request {
        std::string_view adUnitId;
        const AdRequestParams& params;
    };
    struct Showing {
        std::string adUnitId;
        std::optional<std::string> customData;
    };
    const std::vector<Request>& Requests() const { return requests_; }
    const std::vector<Showing>& Showings() const { return showings_; }
    const std::vector<std::string>& InitializedAdUnits() const { return initializedUnits_; }

    DesktopAdSettings settings;  // may be changed between calls

private:
    struct Unit {
        bool loading = false;
        float loadLeft = 0;
        bool loaded = false;
    };
    struct Playing {
        const std::string* adUnitId = nullptr;  // a key of units_
        float elapsed = 0;
    };
    // A queued event. Strings are referenced, not copied: unit ids are keys of units_
    // (never erased) and errors are constants.
    struct Event {
        enum class Kind { Loaded, Failed, FailedToPlay, ReceivedReward, Closed };
        Kind kind = Kind::Loaded;
        const std::string* adUnitId = nullptr;
        const std::string* error = nullptr;
        AdReward reward;  // ReceivedReward only
    };
    struct Subscriber {
        AdEventHandlers handlers;
        bool unsubscribed = false;  // during a delivery: erased when it ends
    };
    // Past this many events per update, or requests in all, the queues grow.
    static constexpr size_t kReservedEvents = 16;
    static constexpr size_t kReservedRequests = 256;

    const std::string& UnitKey(const std::string& adUnitId);
    void Queue(Event event);
    void Deliver(const Event& event, const AdEventHandlers& handlers) const;
    void FinishShowing();

    std::map<std::string, Unit> units_;
    std::optional<Playing> playing_;
    // Events raised while delivering go out on the next update; the two swap each time.
    std::vector<Event> pending_;
    std::vector<Event> delivering_;
    bool isDelivering_ = false;
    std::map<SubscriptionId, Subscriber> subscribers_;
    SubscriptionId nextId_ = 1;
    std::deque<AdRequestParams> requestParams_;  // distinct parameter sets, in first use
    std::vector<Request> requests_;
    std::vector<AdReward> availableRewards_;
    std::vector<Showing> showings_;
    std::vector<std::string> initializedUnits_;
};
