#include "services/DesktopAdService.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

// Each event a subscriber heard, as "<kind> <unit>[ <error>]".
AdEventHandlers Recorder(std::vector<std::string>& heard) {
    AdEventHandlers handlers;
    handlers.onRewardedVideoLoaded = [&heard](const std::string& unit) {
        heard.push_back("loaded " + unit);
    };
    handlers.onRewardedVideoFailed = [&heard](const std::string& unit, const std::string& error) {
        heard.push_back("failed " + unit + " " + error);
    };
    handlers.onRewardedVideoFailedToPlay = [&heard](const std::string& unit,
                                                    const std::string& error) {
        heard.push_back("failedToPlay " + unit + " " + error);
    };
    handlers.onRewardedVideoReceivedReward = [&heard](const std::string& unit,
                                                      const std::string& label, float amount) {
        heard.push_back("reward " + unit + " " + label + " " + std::to_string(int(amount)));
    };
    handlers.onRewardedVideoClosed = [&heard](const std::string& unit) {
        heard.push_back("closed " + unit);
    };
    return handlers;
}

std::string Unit(int i) {
    // Longer than a short string, so a copy would have to allocate.
    return "rewarded-video-unit-" + std::to_string(100 + i);
}

// More events in one update than the queue reserves: every one arrives, in the order raised.
TEST(DesktopAdServiceTest, AFullQueueGrowsAndKeepsEveryEventInOrder) {
    DesktopAdSettings settings;
    settings.loadDelaySeconds = 1.0f;
    DesktopAdService sdk(settings);
    std::vector<std::string> heard;
    sdk.Subscribe(Recorder(heard));

    constexpr int kUnits = 40;
    std::vector<std::string> expected;
    for (int i = 0; i < kUnits; ++i) {
        sdk.RequestRewardedVideo(Unit(i), {});
        expected.push_back("loaded " + Unit(i));  // loads go out in unit order
    }
    sdk.settings.failToPlay = true;
    for (int i = kUnits - 1; i >= 0; --i) {
        sdk.ShowRewardedVideo(Unit(i), std::nullopt);
    }
    std::vector<std::string> failures;
    for (int i = kUnits - 1; i >= 0; --i) {
        failures.push_back("failedToPlay " + Unit(i) + " video playback failed");
    }
    // Raised before the update: the failures come first.
    expected.insert(expected.begin(), failures.begin(), failures.end());

    sdk.Update(1.0f);
    EXPECT_EQ(heard, expected);
    heard.clear();
    sdk.Update(1.0f);
    EXPECT_TRUE(heard.empty()) << "each event is delivered once";

    ASSERT_EQ(sdk.Requests().size(), static_cast<size_t>(kUnits));
    EXPECT_EQ(sdk.Requests()[7].adUnitId, Unit(7));
}

// A handler may unsubscribe itself or another, or subscribe someone, while events go out.
TEST(DesktopAdServiceTest, SubscriptionsChangedWhileDeliveringTakeEffectAtTheNextEvent) {
    DesktopAdSettings settings;
    settings.loadDelaySeconds = 1.0f;
    settings.failToPlay = true;
    DesktopAdService sdk(settings);

    std::vector<std::string> quitter, victim, late, steady;
    AdService::SubscriptionId quitterId = 0, victimId = 0;
    AdEventHandlers quits = Recorder(quitter);
    quits.onRewardedVideoFailedToPlay = [&](const std::string& unit, const std::string&) {
        quitter.push_back("failedToPlay " + unit);
        sdk.Unsubscribe(quitterId);  // its own handler is running now
        sdk.Unsubscribe(victimId);
        sdk.Subscribe(Recorder(late));
    };
    quitterId = sdk.Subscribe(std::move(quits));
    victimId = sdk.Subscribe(Recorder(victim));
    sdk.Subscribe(Recorder(steady));

    sdk.ShowRewardedVideo("a", std::nullopt);
    sdk.ShowRewardedVideo("b", std::nullopt);
    sdk.Update(0.1f);

    EXPECT_EQ(quitter, std::vector<std::string>{"failedToPlay a"});
    EXPECT_TRUE(victim.empty());
    EXPECT_EQ(late, std::vector<std::string>{"failedToPlay b video playback failed"});
    EXPECT_EQ(steady, (std::vector<std::string>{"failedToPlay a video playback failed",
                                                "failedToPlay b video playback failed"}));

    // The unsubscribed are gone for good; the one subscribed meanwhile stays.
    sdk.ShowRewardedVideo("c", std::nullopt);
    sdk.Update(0.1f);
    EXPECT_EQ(quitter.size(), 1u);
    EXPECT_TRUE(victim.empty());
    EXPECT_EQ(late.size(), 2u);
    EXPECT_EQ(steady.size(), 3u);
}

}  // namespace
