/*
 * Checks that the first start of a social SDK object initialises and activates it and logs one
 * separator line, while a second start only activates it again.
 */
#include "services/SocialSdk.h"

#include <gtest/gtest.h>

#include "engine/log/Log.h"

namespace {

TEST(SocialSdkTest, FirstStartInitialisesThenActivatesLaterStartsOnlyActivate) {
    DesktopSocialSdk sdk;
    const std::string line = std::string(76, '=') + "::";
    {
        engine::CapturedLog log;
        StartSocialSdk(sdk);
        EXPECT_TRUE(sdk.IsInitialized());
        EXPECT_EQ(sdk.Activations(), 1);
        EXPECT_EQ(log.Count(line), 1u);
    }
    engine::CapturedLog log;
    StartSocialSdk(sdk);
    EXPECT_EQ(sdk.Activations(), 2);
    EXPECT_EQ(log.Count(line), 0u);
}

}  // namespace
