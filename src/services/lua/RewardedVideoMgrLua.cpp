/*
 * Makes the rewarded video manager and the consent states available to Lua scripts. The
 * specialisations in luahost tell the binder how to turn script values into a manager, a consent
 * state or a reward pair, and when to refuse them. The free functions below them adapt operations
 * that take a script function or an argument that may be left out. BindRewardedVideoMgr registers
 * it all, so a script's call passes through the binder's conversion, then through an adapter or
 * straight to the manager.
 */
#include "services/lua/RewardedVideoMgrLua.h"

#include <chrono>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "luahost/LuaFunction.h"
#include "luahost/binding/ClassBinder.h"
#include "luahost/binding/DateTimeStack.h"
#include "services/RewardedVideoMgr.h"
#include "util/GameTools.h"

namespace luahost {

// Scripts hold the shared manager by id: after the component is gone their handle
// raises a clear error.
template <>
struct HandleTraits<RewardedVideoMgr> {
    // The id is ignored, because there is one shared manager and getInstance is asked again on
    // each lookup.
    static RewardedVideoMgr* Resolve(uint64_t) { return RewardedVideoMgr::getInstance(); }
    // The constant 1 stands for whichever manager is current, so a handle taken from an earlier
    // instance resolves to the present one.
    static uint64_t IdOf(const RewardedVideoMgr&) { return 1; }
    static std::string Describe(uint64_t) { return "instance"; }
};

template <>
struct EnumInfo<ConsentStatus> {
    // The enumeration's name for the binder; it matches the class name registered below.
    static constexpr const char* name = "ConsentStatus";
    // Compares as 64-bit integers before any cast to the enum, so a large script number cannot
    // wrap into a valid state. The check relies on Unknown being the lowest state and Consented
    // the highest; a state added outside these two would be refused.
    static bool Valid(int64_t value) {
        return value >= static_cast<int64_t>(ConsentStatus::Unknown) &&
               value <= static_cast<int64_t>(ConsentStatus::Consented);
    }
};

// An SDK reward is a pair {label, amount}.
template <>
struct Stack<AdReward> {
    // Expects an absolute stack index: the first push below would shift what a negative index
    // refers to before the second read.
    static AdReward Check(lua_State* L, int index) {
        if (lua_type(L, index) != LUA_TTABLE) {
            ThrowTypeError(L, index, "{label, amount} pair");
        }
        // Raw reads bypass metamethods. After both, the label is at -2 and the amount at -1.
        lua_rawgeti(L, index, 1);
        lua_rawgeti(L, index, 2);
        // lua_type is strict where lua_isstring and lua_isnumber also accept convertible values: a
        // label of 5 or an amount of "5" is refused.
        if (lua_type(L, -2) != LUA_TSTRING || lua_type(L, -1) != LUA_TNUMBER) {
            throw ArgError(index, "reward must be {label, amount}");
        }
        // Built while both values are still on the stack, so the label's characters are alive when
        // read. The cast drops a fraction: an amount of 2.9 becomes 2.
        AdReward reward{lua_tostring(L, -2), static_cast<int>(lua_tonumber(L, -1))};
        lua_pop(L, 2);
        return reward;
    }
    // Looks at the type alone, so a table with the wrong contents matches here and is refused
    // later by Check.
    static int Match(lua_State* L, int index) { return lua_type(L, index) == LUA_TTABLE ? 1 : 0; }
    static std::string Name(lua_State*) { return "{label, amount}"; }
};

}  // namespace luahost

namespace {

using luahost::LuaFunction;

// std::function needs a copyable target; the reference is released with the last copy.
BoolCallback FromScript(std::optional<LuaFunction> callback) {
    // A missing argument and an unset function both become an empty callback, not a wrapper around
    // a function that cannot be called.
    if (!callback || !callback->IsSet()) {
        return nullptr;
    }
    auto ref = std::make_shared<LuaFunction>(std::move(*callback));
    return [ref](bool value) { ref->Call(value); };
}

// Called without a function, this hands the manager an empty callback.
void SetLuaCallback(RewardedVideoMgr& mgr, std::optional<LuaFunction> callback) {
    mgr.SetLuaCallback(FromScript(std::move(callback)));
}

// Uses the same conversion as SetLuaCallback, so a script may show a video without asking for the
// outcome.
void ShowRewardedVideo(RewardedVideoMgr& mgr, std::optional<LuaFunction> callback) {
    mgr.ShowRewardedVideo(FromScript(std::move(callback)));
}

// A missing outcome counts as false, so success has to be stated explicitly.
void ExcAdLuaCallback(RewardedVideoMgr& mgr, std::optional<bool> isSuccess) {
    mgr.ExcAdLuaCallback(isSuccess.value_or(false));
}

// Without an argument: the current time.
int32_t ConvertDateTimeInt(RewardedVideoMgr&, std::optional<std::tm> time) {
    // The manager parameter is unused; it lets this function be bound as a method like the others.
    if (!time) {
        return GameTools::ConvertDateTimeInt(std::chrono::system_clock::now());
    }
    return GameTools::ConvertDateTimeInt(*time);
}

// Wraps the static function so that scripts can call it on the instance.
std::string GetAdvertiserId(RewardedVideoMgr&) {
    return RewardedVideoMgr::GetAdvertiserId();
}

// The optional list is passed on as it is, which keeps a missing list distinct from an empty one.
void LoadAvailableRewards(RewardedVideoMgr& mgr, const std::string& adUnitId,
                          std::optional<std::vector<AdReward>> rewards) {
    mgr.LoadAvailableRewards(adUnitId, rewards);
}

}  // namespace

// Each Doc describes the entry added just before it, and the first one in a chain describes the
// class. A new entry therefore goes after the previous entry's Doc, never between the two.
void BindRewardedVideoMgr(lua_State* L) {
    // The states are exposed as plain integers, which scripts can compare and pass back; EnumInfo
    // checks their range on the way in.
    luahost::ClassBinder<luahost::NoInstances>(L, "ConsentStatus")
        .Doc("The ad SDK's consent states.")
        .StaticField("Unknown", [] { return static_cast<int>(ConsentStatus::Unknown); })
        .Doc("Not known yet.")
        .StaticField("Denied", [] { return static_cast<int>(ConsentStatus::Denied); })
        .Doc("The player refused.")
        .StaticField("DoNotTrack", [] { return static_cast<int>(ConsentStatus::DoNotTrack); })
        .Doc("The device asks not to be tracked.")
        .StaticField("PotentialWhitelist",
                     [] { return static_cast<int>(ConsentStatus::PotentialWhitelist); })
        .Doc("Consent may be given through a whitelist.")
        .StaticField("Consented", [] { return static_cast<int>(ConsentStatus::Consented); })
        .Doc("The player consented.");

    // Members whose arguments need no adapting are bound directly by pointer, the others through
    // the functions above. StaticField takes a function, so "instance" can follow the manager's
    // creation instead of being fixed at binding.
    luahost::ClassBinder<RewardedVideoMgr>(L, "RewardedVideoMgr")
        .Doc("Rewarded video ads: loads and shows a video and reports whether it was watched.")
        .Static<&RewardedVideoMgr::getInstance>("getInstance")
        .Doc("The one video ad manager.")
        .StaticField("instance", [] { return RewardedVideoMgr::getInstance(); })
        .Doc("The video ad manager, or nil before it was made.")
        .StaticField("REWARDED_INSTANCE_ID", [] { return RewardedVideoMgr::REWARDED_INSTANCE_ID; })
        .Doc("The rewarded ad instance id (\"0\").")
        .StaticField("INTERSTITIAL_INSTANCE_ID",
                     [] { return RewardedVideoMgr::INTERSTITIAL_INSTANCE_ID; })
        .Doc("The interstitial ad instance id (\"0\").")
        .StaticField("_customDataDefaultText",
                     [] { return RewardedVideoMgr::_customDataDefaultText; })
        .Doc("The default custom data text, which is not sent.")
        .Field<&RewardedVideoMgr::isAdPlaying>("isAdPlaying")
        .Doc("True while a video is shown (and while the application is paused).")
        .Field<&RewardedVideoMgr::isApplicationPauseing>("isApplicationPauseing")
        .Doc("A flag for the scripts (the host does not write it).")
        .Field<&RewardedVideoMgr::IsAdRewarded>("IsAdRewarded")
        .Doc("True when the reward was granted for the video shown.")
        .Field<&RewardedVideoMgr::adTimer>("adTimer")
        .Doc("Seconds since the last periodic video request.")
        .Field<&RewardedVideoMgr::_rvCustomData>("_rvCustomData")
        .Doc("Custom data sent with a showing (the default text sends none).")
        .Method<&SetLuaCallback>("SetLuaCallback")
        .Doc("Stores f, called with the playing state (true or false) on every change.")
        .Method<&ShowRewardedVideo>("ShowRewardedVideo")
        .Doc(
            "Shows a video when one is loaded; f(true) when it was watched to the end, f(false) "
            "otherwise or at once when none is loaded.")
        .Method<&RewardedVideoMgr::RequestRewardedVideo>("RequestRewardedVideo")
        .Doc("Asks the ad SDK to load a video.")
        .Method<&RewardedVideoMgr::IsCanLookRewardedVideo>("IsCanLookRewardedVideo")
        .Doc("True when a video is loaded; asks for one when not.")
        .Method<&ExcAdLuaCallback>("ExcAdLuaCallback")
        .Doc("Hands the outcome (false when left out) to the waiting ShowRewardedVideo function.")
        .Method<&RewardedVideoMgr::StateUpdate>("StateUpdate")
        .Doc("Reports a change of the playing state to the SetLuaCallback function.")
        .Method<&ConvertDateTimeInt>("ConvertDateTimeInt")
        .Doc("The Unix time in seconds of a local time (now when left out).")
        .Method<&GetAdvertiserId>("GetAdvertiserId")
        .Doc("Always \"\" on this host.")
        .Method<&RewardedVideoMgr::AdLoaded>("AdLoaded")
        .Doc("The ad SDK's report: a video of that ad unit is loaded.")
        .Method<&RewardedVideoMgr::AdDismissed>("AdDismissed")
        .Doc("The ad SDK's report: the video was closed.")
        .Method<&LoadAvailableRewards>("LoadAvailableRewards")
        .Doc("The ad SDK's report of the rewards an ad unit offers.")
        .Method<&RewardedVideoMgr::SdkInitialized>("SdkInitialized")
        .Doc("The ad SDK's report: it is ready (a first video is requested).")
        .Method<&RewardedVideoMgr::ConsentStatusChanged>("ConsentStatusChanged")
        .Doc("The ad SDK's report of a consent change (old, new, may collect personal data).")
        .Method<&RewardedVideoMgr::ConsentDialogLoaded>("ConsentDialogLoaded")
        .Doc("The ad SDK's report: the consent dialog is loaded.")
        .Method<&RewardedVideoMgr::ConsentDialogFailed>("ConsentDialogFailed")
        .Doc("The ad SDK's report: the consent dialog failed to load.")
        .Method<&RewardedVideoMgr::ConsentDialogDismissed>("ConsentDialogDismissed")
        .Doc("The ad SDK's report: the consent dialog was closed.");
}
