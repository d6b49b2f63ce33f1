/*
 * Runs the rewarded video manager against DesktopAdService with time moved by hand, and checks
 * what the Lua side and the caller's callback hear. A request or showing goes from the manager to
 * the SDK, which raises its events during its own Update; AdEventListener carries them back to the
 * manager, which updates its loaded flags and answers the callbacks. Nothing arrives until the SDK
 * is updated, so the tests advance frames before they look at event results. The current manager
 * is also kept in static pointers on both classes, so a manager has to be gone before the next
 * test starts.
 */
#include "services/RewardedVideoMgr.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/log/Log.h"
#include "services/AdEventListener.h"
#include "services/DesktopAdService.h"

namespace {

const std::string kUnit = "0123456789abcdef0123456789abcdef";

// The tests' frame lengths rest on these times: a load is complete after 1 second and a video runs
// for 5, so Frame(1.0f) finishes a load and two frames of 2.5 play a video to its end.
DesktopAdSettings Settings() {
    DesktopAdSettings settings;
    settings.adUnitId = kUnit;
    settings.loadDelaySeconds = 1.0f;
    settings.videoSeconds = 5.0f;
    settings.reward = {"coins", 10};
    return settings;
}

// The availability answers the manager logged, in order: the info lines that are exactly
// "True" or "False", one per check.
std::vector<std::string> LoggedAnswers(const engine::CapturedLog& log) {
    std::vector<std::string> answers;
    for (const engine::LogEntry& entry : log.Entries()) {
        if (entry.level == engine::LogLevel::Info &&
            (entry.text == "True" || entry.text == "False")) {
            answers.push_back(entry.text);
        }
    }
    return answers;
}

AdConfig Config() {
    return AdConfig{{kUnit}, AdRequestParams{"fox,monkey,bird", 37.7833, 122.4167, "customer1010"}};
}

// The ad object as the scene holds it: manager and listener on one object, the stand-in
// SDK, and every call the scripts would see.
class AdFixture : public ::testing::Test {
protected:
    // The listener is given the manager first and subscribes in OnEnable before mgr.Start(), so it
    // is already listening when the manager starts. The Lua callback is set last, so states holds
    // only changes made by the test itself.
    AdFixture() {
        EXPECT_TRUE(listener.Awake(&mgr));
        mgr.Awake();
        listener.OnEnable();
        mgr.Start();
        mgr.SetLuaCallback([this](bool playing) { states.push_back(playing); });
    }

    // One frame: the manager's update, then the SDK delivers its events.
    void Frame(float dt) {
        // The manager goes first, so a request it makes in its update already gets this frame's dt
        // in the SDK, while events the SDK raises reach the manager only after its update for the
        // frame.
        mgr.Update(dt);
        sdk.Update(dt);
    }
    void LoadVideo() {
        mgr.RequestRewardedVideo();
        Frame(1.0f);
        // A failed ASSERT leaves only this helper, not the test that called it; the checks after
        // the call still run.
        ASSERT_TRUE(mgr._adUnitToLoadedMappings[kUnit]);
    }
    BoolCallback Record(std::vector<bool>& into) {
        return [&into](bool value) { into.push_back(value); };
    }

    // The order of these members matters: the manager and the listener are both built on sdk, so
    // it has to be constructed before them and destroyed after them.
    DesktopAdService sdk{Settings()};
    RewardedVideoMgr mgr{sdk, Config()};
    AdEventListener listener{sdk};
    std::vector<bool> states;
};

TEST_F(AdFixture, StartsWithUnitsNotLoadedAndToldToTheSdk) {
    EXPECT_EQ(sdk.InitializedAdUnits(), std::vector<std::string>{kUnit});
    EXPECT_EQ(mgr._adUnitToLoadedMappings, (std::map<std::string, bool>{{kUnit, false}}));
    // An optional holding false is a known "does not apply"; the unknown state is nullopt, which
    // ConsentBookkeeping covers.
    EXPECT_EQ(mgr._isGdprApplicable, std::optional<bool>(false));
    EXPECT_EQ(RewardedVideoMgr::getInstance(), &mgr);
}

TEST_F(AdFixture, NotLoadedWithoutCallbackOnlyRequests) {
    engine::CapturedLog log;
    mgr.ShowRewardedVideo(nullptr);
    EXPECT_EQ(LoggedAnswers(log), std::vector<std::string>{"False"});
    ASSERT_EQ(sdk.Requests().size(), 1u);
    EXPECT_EQ(sdk.Requests()[0].adUnitId, kUnit);
    EXPECT_EQ(sdk.Requests()[0].params.customerId, "customer1010");
    // Without a callback the refusal shows only in the log and the request; the Lua side hears
    // nothing, whereas the same refusal with a callback sends it one false.
    EXPECT_TRUE(states.empty());
    EXPECT_TRUE(sdk.Showings().empty());
}

TEST_F(AdFixture, NotLoadedWithCallbackAnswersFalseOnce) {
    std::vector<bool> answers;
    mgr.ShowRewardedVideo(Record(answers));
    // At 0.1 seconds the 1 second load is still under way, so the false cannot come from a
    // finished load.
    Frame(0.1f);
    EXPECT_EQ(answers, std::vector<bool>{false});
    EXPECT_EQ(states, std::vector<bool>{false});
    EXPECT_FALSE(mgr.HasRewardedCallback());
    EXPECT_EQ(sdk.Requests().size(), 1u);
}

TEST_F(AdFixture, WatchedToTheEndAnswersTrueAndRequestsTheNext) {
    engine::CapturedLog log;
    LoadVideo();
    EXPECT_TRUE(log.Contains("add Reward:" + kUnit));
    // The reward is known from the load on, before anything is shown.
    ASSERT_EQ(mgr._adUnitToRewardsMapping[kUnit].size(), 1u);
    EXPECT_EQ(mgr._adUnitToRewardsMapping[kUnit][0].amount, 10);

    std::vector<bool> answers;
    // Drops what loading logged, so the single "True" below belongs to this showing.
    log.Clear();
    mgr.ShowRewardedVideo(Record(answers));
    EXPECT_EQ(LoggedAnswers(log), std::vector<std::string>{"True"});
    EXPECT_EQ(states, std::vector<bool>{true});
    EXPECT_TRUE(mgr.isAdPlaying);
    ASSERT_EQ(sdk.Showings().size(), 1u);
    EXPECT_EQ(sdk.Showings()[0].customData, std::nullopt) << "the default text is not sent";

    Frame(2.5f);
    AdOverlayState overlay = sdk.Overlay();
    EXPECT_TRUE(overlay.visible);
    EXPECT_FLOAT_EQ(overlay.secondsLeft, 2.5f);
    EXPECT_TRUE(answers.empty());

    // Counted just before the video ends, so the one extra request can be pinned on the close.
    size_t requestsBefore = sdk.Requests().size();
    Frame(2.5f);
    EXPECT_FALSE(sdk.Overlay().visible);
    EXPECT_EQ(answers, std::vector<bool>{true});
    EXPECT_EQ(states, (std::vector<bool>{true, false}));
    EXPECT_FALSE(mgr.isAdPlaying);
    EXPECT_FALSE(mgr._adUnitToLoadedMappings[kUnit]);
    EXPECT_EQ(sdk.Requests().size(), requestsBefore + 1);
}

TEST_F(AdFixture, ClosedEarlyAnswersFalse) {
    // By the overlay's close button, and by the stand-in's early-close setting.
    for (bool byButton : {true, false}) {
        // With the button, Close() comes at 0.5 seconds and the next frame delivers it. With the
        // setting, 0.5 is still short of the 1 second limit and 0.5 + 0.6 = 1.1 passes it. Both
        // end well before the 5 second video does.
        sdk.settings.closeEarlyAfter = byButton ? -1.0f : 1.0f;
        LoadVideo();
        std::vector<bool> answers;
        mgr.ShowRewardedVideo(Record(answers));
        Frame(0.5f);
        if (byButton) {
            sdk.Close();
        }
        Frame(0.6f);
        EXPECT_EQ(answers, std::vector<bool>{false}) << byButton;
        EXPECT_FALSE(mgr._adUnitToLoadedMappings[kUnit]);
        EXPECT_FALSE(sdk.Overlay().visible);
        EXPECT_FALSE(mgr.isAdPlaying);
    }
}

TEST_F(AdFixture, FailedToPlayKeepsTheCallbackUntilTheNextShowingReplacesIt) {
    LoadVideo();
    sdk.settings.failToPlay = true;
    std::vector<bool> first;
    mgr.ShowRewardedVideo(Record(first));
    Frame(0.1f);
    // The playing state is switched on by the showing and off by the failure, although no close
    // ever came.
    EXPECT_EQ(states, (std::vector<bool>{true, false}));
    EXPECT_TRUE(mgr.HasRewardedCallback()) << "answered only at a close";
    EXPECT_TRUE(first.empty());

    sdk.settings.failToPlay = false;
    std::vector<bool> second;
    // No new load is needed: only 0.1 seconds have passed since the failure, too short for one,
    // yet this showing is answered true. A failure to play therefore leaves the unit marked as
    // loaded.
    mgr.ShowRewardedVideo(Record(second));
    Frame(5.0f);
    EXPECT_TRUE(first.empty());
    EXPECT_EQ(second, std::vector<bool>{true});
}

TEST_F(AdFixture, TwoShowingsBeforeTheCloseAnswerOnlyTheSecond) {
    LoadVideo();
    std::vector<bool> first;
    std::vector<bool> second;
    mgr.ShowRewardedVideo(Record(first));
    // Replaces the first callback, which is then never called, though both showings did reach the
    // SDK.
    mgr.ShowRewardedVideo(Record(second));
    Frame(5.0f);
    EXPECT_TRUE(first.empty());
    EXPECT_EQ(second, std::vector<bool>{true});
    EXPECT_EQ(sdk.Showings().size(), 2u);
}

TEST_F(AdFixture, PeriodicRequestEvery120SecondsWhateverTheLoadedState) {
    for (int i = 0; i < 119; ++i) {
        // Updates the manager alone, so the SDK's clock stands still and no load can finish. Steps
        // of 1 and 0.5 are exact in floating point, so the timer reaches 120 on precisely the
        // 120th call.
        mgr.Update(1.0f);
    }
    EXPECT_TRUE(sdk.Requests().empty());
    EXPECT_FLOAT_EQ(mgr.adTimer, 119.0f);
    mgr.Update(1.0f);
    EXPECT_EQ(sdk.Requests().size(), 1u);
    EXPECT_EQ(mgr.adTimer, 0.0f);

    sdk.Update(1.0f);  // now loaded; the period still requests
    // 240 steps of 0.5 are another 120 seconds, which brings the total to two requests.
    for (int i = 0; i < 240; ++i) {
        mgr.Update(0.5f);
    }
    EXPECT_EQ(sdk.Requests().size(), 2u);
}

TEST_F(AdFixture, CustomDataOtherThanTheDefaultIsSentAsIs) {
    LoadVideo();
    mgr._rvCustomData = "level 3";
    mgr.ShowRewardedVideo(nullptr);
    ASSERT_EQ(sdk.Showings().size(), 1u);
    EXPECT_EQ(sdk.Showings()[0].customData, std::optional<std::string>("level 3"));
}

TEST_F(AdFixture, FailureToLoadLeavesRequestsToTheNextAsk) {
    sdk.settings.fill = false;
    mgr.RequestRewardedVideo();
    Frame(1.0f);
    EXPECT_FALSE(mgr._adUnitToLoadedMappings[kUnit]);
    // Asking has a side effect: when nothing is loaded it sends a request, the second one counted
    // below.
    EXPECT_FALSE(mgr.IsCanLookRewardedVideo());
    EXPECT_EQ(sdk.Requests().size(), 2u);
    // Set after the second request went out and still in time for it, so the SDK decides on fill
    // when the load ends, not when it is requested.
    sdk.settings.fill = true;
    Frame(1.0f);
    EXPECT_TRUE(mgr.IsCanLookRewardedVideo());
}

TEST_F(AdFixture, DisabledListenerHearsNothing) {
    listener.OnDisable();
    mgr.RequestRewardedVideo();
    Frame(1.0f);
    // The load did finish in the SDK, but its event had no way to the manager, so the flag stays
    // false.
    EXPECT_FALSE(mgr._adUnitToLoadedMappings[kUnit]);
    listener.OnEnable();
    mgr.RequestRewardedVideo();
    Frame(1.0f);
    EXPECT_TRUE(mgr._adUnitToLoadedMappings[kUnit]);
}

TEST_F(AdFixture, ConsentBookkeeping) {
    sdk.settings.canCollectPersonalInfo = true;
    sdk.settings.consentStatus = ConsentStatus::PotentialWhitelist;
    sdk.settings.shouldShowConsentDialog = true;
    sdk.settings.gdprApplicable = std::nullopt;
    mgr.SdkInitialized();
    EXPECT_TRUE(mgr._canCollectPersonalInfo);
    EXPECT_EQ(mgr._currentConsentStatus, ConsentStatus::PotentialWhitelist);
    EXPECT_TRUE(mgr._shouldShowConsentDialog);
    EXPECT_EQ(mgr._isGdprApplicable, std::nullopt);

    sdk.settings.shouldShowConsentDialog = false;
    // The new status is the second argument. Permission to collect comes from the third, as the
    // SDK's setting is still true here, while the dialog flag follows the SDK's changed setting.
    mgr.ConsentStatusChanged(ConsentStatus::PotentialWhitelist, ConsentStatus::Denied, false);
    EXPECT_EQ(mgr._currentConsentStatus, ConsentStatus::Denied);
    EXPECT_FALSE(mgr._canCollectPersonalInfo);
    EXPECT_FALSE(mgr._shouldShowConsentDialog);

    mgr.ConsentDialogLoaded(true);
    EXPECT_TRUE(mgr._consentDialogLoaded);
    engine::CapturedLog log;
    mgr.ConsentDialogFailed("timeout");
    mgr.ConsentDialogDismissed("user");
    EXPECT_TRUE(log.Contains("Reward Video ConsentDialogFailed: timeout"));
    EXPECT_TRUE(log.Contains("Reward Video ConsentDialogDismissed: user"));
}

TEST(AdEventListenerTest, WithoutManagerLogsAndAsksToBeDestroyed) {
    DesktopAdService sdk{Settings()};
    AdEventListener listener(sdk);
    engine::CapturedLog log;
    EXPECT_FALSE(listener.Awake(nullptr));
    EXPECT_TRUE(log.Contains(engine::LogLevel::Error, "RewardedVideoMgr reference is missing"));
    // The pointer is static and outlives each listener, so this also relies on earlier tests
    // having left it null.
    EXPECT_EQ(AdEventListener::RVMgrInstance, nullptr);
}

TEST(AdEventListenerTest, PublishedManagerIsFoundAndForgottenWithIt) {
    DesktopAdService sdk{Settings()};
    {
        RewardedVideoMgr mgr(sdk, Config());
        AdEventListener listener(sdk);
        ASSERT_TRUE(listener.Awake(&mgr));
        EXPECT_EQ(RewardedVideoMgr::getInstance(), &mgr);
    }
    // Leaving the block destroys the listener first and then the manager; after that neither
    // static pointer may still refer to it.
    EXPECT_EQ(RewardedVideoMgr::instance, nullptr);
    EXPECT_EQ(AdEventListener::RVMgrInstance, nullptr);
}

}  // namespace
