/*
 * Copies the analytics and advertising settings into the structures the player services take.
 * ServiceSettingsFrom calls one helper for each part, and each read names the value to use when
 * its key is missing.
 */
#include "app/ServiceSettings.h"

#include <string>
#include <vector>

namespace luagame {
namespace {

AnalyticsConfig AnalyticsConfigFrom(const Settings& settings) {
    AnalyticsConfig config;
    config.baseUrl = settings.GetString("service.host", "");
    // Removes all trailing slashes, so "host//" becomes "host". The empty test comes first because
    // back() needs at least one character.
    while (!config.baseUrl.empty() && config.baseUrl.back() == '/') {
        config.baseUrl.pop_back();
    }
    config.aesKey = settings.GetString("analytics.aes_key", "");
    config.iv = settings.GetString("analytics.iv", "");
    return config;
}

AdConfig AdConfigFrom(const Settings& settings) {
    AdConfig config;
    std::string unit = settings.GetString("ads.ad_unit_id", "");
    // The single ad unit stands in for a missing list: unit "a" gives a list of just "a", and no
    // unit gives an empty list instead of one holding an empty id.
    config.rewardedVideoAdUnits = settings.GetStringList(
        "ads.rewarded_ad_units", unit.empty() ? std::vector<std::string>{} : std::vector{unit});
    config.requestParams.keywords = settings.GetString("ads.keywords", "");
    config.requestParams.latitude = settings.GetDouble("ads.latitude", 37.7833);
    config.requestParams.longitude = settings.GetDouble("ads.longitude", 122.4167);
    config.requestParams.customerId = settings.GetString("ads.customer_id", "customer1010");
    return config;
}

DesktopAdSettings DesktopAdSettingsFrom(const Settings& settings) {
    DesktopAdSettings ads;
    ads.adUnitId = settings.GetString("ads.ad_unit_id", "");
    // The fallback is the field's own initial value, so the defaults stay in DesktopAdSettings
    // alone. The same pattern serves the fields below and the events file.
    ads.loadDelaySeconds = static_cast<float>(
        settings.GetDouble("ads.desktop.load_delay_seconds", ads.loadDelaySeconds));
    ads.videoSeconds =
        static_cast<float>(settings.GetDouble("ads.desktop.video_seconds", ads.videoSeconds));
    ads.fill = settings.GetBool("ads.desktop.fill", ads.fill);
    ads.failToLoad = settings.GetBool("ads.desktop.fail_to_load", ads.failToLoad);
    ads.failToPlay = settings.GetBool("ads.desktop.fail_to_play", ads.failToPlay);
    ads.closeEarlyAfter = static_cast<float>(
        settings.GetDouble("ads.desktop.close_early_after", ads.closeEarlyAfter));
    return ads;
}

}  // namespace

services::ServiceSettings ServiceSettingsFrom(const Settings& settings) {
    services::ServiceSettings result;
    result.analytics = AnalyticsConfigFrom(settings);
    result.ads = AdConfigFrom(settings);
    result.desktopAds = DesktopAdSettingsFrom(settings);
    result.analyticsEventsFile =
        settings.GetString("analytics.events_file", result.analyticsEventsFile);
    return result;
}

}  // namespace luagame
