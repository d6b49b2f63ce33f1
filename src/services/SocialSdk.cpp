/*
 * Desktop initialisation completes inside Init(), so StartSocialSdk() has activated that SDK by
 * the time it returns.
 */
#include "services/SocialSdk.h"

#include "engine/log/Log.h"

void DesktopSocialSdk::Init(std::function<void()> onInitComplete) {
    // Set first, so the callback already sees an initialised SDK.
    initialized_ = true;
    if (onInitComplete) {
        onInitComplete();
    }
}

void StartSocialSdk(SocialSdk& sdk) {
    if (sdk.IsInitialized()) {
        sdk.ActivateApp();
        return;
    }
    // `sdk` is captured by reference and must live until completion.
    sdk.Init([&sdk] {
        sdk.ActivateApp();
        engine::Log::Info(std::string(76, '=') + "::");
    });
}
