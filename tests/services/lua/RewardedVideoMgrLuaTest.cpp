#include <gtest/gtest.h>

#include "engine/log/Log.h"
#include "services/ServicesLuaFixture.h"

namespace servicetest {
namespace {

// Records what the scripts are told: `states` from the state callback, `answers` from
// the showing callbacks, as text.
class AdsLua : public ServicesLua {
protected:
    // `show(name)` puts the name in front of its answer, so a test can tell which showing was
    // answered: an earned reward for show('a') reads "a:true".
    AdsLua() {
        Frames(0.05f);  // the ad object starts and tells the SDK its units
        Run(R"(
            states, answers = {}, {}
            ads = RewardedVideoMgr.getInstance()
            ads:SetLuaCallback(function(playing) states[#states + 1] = tostring(playing) end)
            function show(name)
                ads:ShowRewardedVideo(function(ok) answers[#answers + 1] = name .. ":" .. tostring(ok) end)
            end
        )");
    }
    // Entries keep the order of the calls, so "true,false" is a start followed by a stop, and ""
    // means the callback never ran.
    std::string States() { return Global("table.concat(states, ',')").AsString(); }
    std::string Answers() { return Global("table.concat(answers, ',')").AsString(); }
    void LoadVideo() {
        Run("ads:RequestRewardedVideo()");
        Frames(0.6f);
        ASSERT_TRUE(Global("ads:IsCanLookRewardedVideo()").AsBool());
    }
    DesktopAdSettings& StandIn() { return services->AdService().settings; }
};

TEST_F(AdsLua, NothingLoadedAnswersFalseAtOnceAndRequests) {
    EXPECT_EQ(services->AdService().InitializedAdUnits(), std::vector<std::string>{kUnit});
    size_t requests = services->AdService().Requests().size();
    Run("ads:ShowRewardedVideo()");
    EXPECT_EQ(States(), "") << "no callback: no state change";
    Run("show('a')");
    EXPECT_EQ(Answers(), "a:false");
    EXPECT_EQ(States(), "false");
    // The two refused showings add two requests between them, so the one without a callback asks
    // for a video too.
    EXPECT_EQ(services->AdService().Requests().size(), requests + 2);
    const auto& request = services->AdService().Requests().back();
    EXPECT_EQ(request.adUnitId, kUnit);
    EXPECT_EQ(request.params.keywords, "fox,monkey,bird");
    EXPECT_EQ(request.params.customerId, "customer1010");
    EXPECT_TRUE(services->AdService().Showings().empty());
}

// One showing of a loaded video, by how the stand-in plays it.
TEST_F(AdsLua, OneShowingAnswersWhetherTheRewardWasEarned) {
    // A `closeEarlyAfter` of -1 lets the video play out; 1.0 closes it within the 2.1 run below.
    struct Case {
        std::string name;
        float closeEarlyAfter;
        bool failToPlay;
        std::string answers;
    };
    const std::vector<Case> cases = {
        {"watched to the end", -1, false, "a:true"},
        {"closed early", 1.0f, false, "a:false"},
        {"failed to play", -1, true, ""},  // still pending: answered at the next close
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // The cases share one fixture. The callbacks look these globals up when they run, so they
        // write into the new tables.
        Run("states, answers = {}, {}");
        StandIn().closeEarlyAfter = c.closeEarlyAfter;
        StandIn().failToPlay = c.failToPlay;
        LoadVideo();
        // Counted after LoadVideo(), so its own request is left out and the +1 below belongs to
        // the close.
        size_t requests = services->AdService().Requests().size();
        Run("show('a')");
        EXPECT_TRUE(Global("ads.isAdPlaying").AsBool());
        Frames(2.1f);
        EXPECT_EQ(Answers(), c.answers);
        EXPECT_EQ(States(), "true,false");
        EXPECT_FALSE(Global("ads.isAdPlaying").AsBool(true));
        if (!c.failToPlay) {
            EXPECT_EQ(services->AdService().Requests().size(), requests + 1)
                << "a new video is asked for at the close";
        }
        Run("ads:ExcAdLuaCallback()");  // clears what a failed showing left pending
    }
}

TEST_F(AdsLua, FailedShowingIsAnsweredByTheNextCloseOrReplacedByTheNextShowing) {
    StandIn().failToPlay = true;
    LoadVideo();
    Run("show('failed')");
    Frames(0.1f);
    EXPECT_EQ(States(), "true,false");
    EXPECT_EQ(Answers(), "");
    // The video is still loaded: the next showing replaces the pending callback.
    StandIn().failToPlay = false;
    Run("show('second')");
    Frames(2.1f);
    // One callback is pending at a time: were the first still held, an entry starting with
    // "failed:" would appear here too.
    EXPECT_EQ(Answers(), "second:true");
}

TEST_F(AdsLua, CallbackErrorIsLoggedAndTheGameGoesOn) {
    LoadVideo();
    // Has to exist before the frames below run, because the callback raises its error during them.
    engine::CapturedLog log;
    Run("ads:ShowRewardedVideo(function(ok) error('reward broke') end)");
    Frames(2.1f);
    EXPECT_TRUE(log.Contains(engine::LogLevel::Error, "reward broke"));
    EXPECT_EQ(States(), "true,false") << "the state callback after it still ran";
    LoadVideo();
    Run("show('next')");
    Frames(2.1f);
    EXPECT_EQ(Answers(), "next:true");
}

TEST_F(AdsLua, FieldsAndConstantsForScripts) {
    // The pcall keeps the error expected for status 9 from ending the snippet before the valid
    // consent change.
    Run(R"(
        ads._rvCustomData = "level 3"
        ads.isApplicationPauseing = true
        ids = RewardedVideoMgr.REWARDED_INSTANCE_ID .. RewardedVideoMgr.INTERSTITIAL_INSTANCE_ID
        advertiser = ads:GetAdvertiserId()
        now = ads:ConvertDateTimeInt()
        epoch = ads:ConvertDateTimeInt(os.date("*t", 86400))
        badStatusOk = pcall(function() ads:ConsentStatusChanged(0, 9, true) end)
        ads:ConsentStatusChanged(ConsentStatus.Unknown, ConsentStatus.Consented, true)
    )");
    EXPECT_EQ(Global("ids").AsString(), "00");
    EXPECT_EQ(Global("RewardedVideoMgr._customDataDefaultText").AsString(), "Optional custom data");
    EXPECT_EQ(Global("advertiser").AsString("x"), "");
    EXPECT_NEAR(Global("now").AsNumber(), static_cast<double>(std::time(nullptr)), 5);
    // os.date("*t") splits 86400 into local-time fields, so getting 86400 back means they are read
    // in the same time zone.
    EXPECT_EQ(Global("epoch").AsInteger(), 86400);
    EXPECT_FALSE(Global("badStatusOk").AsBool(true));
    // Read from the C++ object to show that what the script assigned reached the manager itself.
    RewardedVideoMgr& mgr = *services->AdManager();
    EXPECT_TRUE(mgr.isApplicationPauseing);
    EXPECT_EQ(mgr._currentConsentStatus, ConsentStatus::Consented);
    LoadVideo();
    Run("show('a')");
    // Must stop the test when empty, since back() on an empty container is undefined.
    ASSERT_FALSE(services->AdService().Showings().empty());
    EXPECT_EQ(services->AdService().Showings().back().customData, "level 3");
}

}  // namespace
}  // namespace servicetest
