/*
 * Exposes the shared rewarded-video manager and its consent constants to Lua. The traits at the
 * top tell the binder how to find the manager from a script's handle, check a consent value and
 * read a reward table. The small functions after them fill in arguments left out, wrap Lua
 * functions as native callbacks and pass the call on to the manager. BindRewardedVideoMgr
 * registers both classes on a Lua state.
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
    // The id is ignored because IdOf gives 1 for every manager. The instance is fetched at each
    // resolve, so a script's handle holds no pointer that could go stale.
    static RewardedVideoMgr* Resolve(uint64_t) { return RewardedVideoMgr::getInstance(); }
    static uint64_t IdOf(const RewardedVideoMgr&) { return 1; }
    static std::string Describe(uint64_t) { return "instance"; }
};

template <>
struct EnumInfo<ConsentStatus> {
    static constexpr const char* name = "ConsentStatus";
    // This range test relies on Unknown having the lowest value and Consented the highest, with no
    // gaps between. A status added outside those bounds would be refused.
    static bool Valid(int64_t value) {
        return value >= static_cast<int64_t>(ConsentStatus::Unknown) &&
               value <= static_cast<int64_t>(ConsentStatus::Consented);
    }
};

// An SDK reward is a pair {label, amount}.
template <>
struct Stack<AdReward> {
    // Takes an absolute index, since the first push would shift what a negative one refers to. The
    // raw reads bypass metamethods, and the strict type tests refuse values Lua itself would
    // convert, such as "5" as an amount. A fractional amount is cut toward zero: {"coin", 2.9}
    // gives 2.
    static AdReward Check(lua_State* L, int index) {
        if (lua_type(L, index) != LUA_TTABLE) {
            ThrowTypeError(L, index, "{label, amount} pair");
        }
        lua_rawgeti(L, index, 1);
        lua_rawgeti(L, index, 2);
        if (lua_type(L, -2) != LUA_TSTRING || lua_type(L, -1) != LUA_TNUMBER) {
            throw ArgError(index, "reward must be {label, amount}");
        }
        AdReward reward{lua_tostring(L, -2), static_cast<int>(lua_tonumber(L, -1))};
        // Popped after the reward is built, since the pointer from lua_tostring is guaranteed only
        // while its string is on the stack.
        lua_pop(L, 2);
        return reward;
    }
    // Tests just for a table; a badly shaped one matches here and raises its error in Check.
    static int Match(lua_State* L, int index) { return lua_type(L, index) == LUA_TTABLE ? 1 : 0; }
    static std::string Name(lua_State*) { return "{label, amount}"; }
};

}  // namespace luahost

namespace {

using luahost::LuaFunction;

// std::function needs a copyable target; the reference is released with the last copy.
BoolCallback FromScript(std::optional<LuaFunction> callback) {
    // An absent or unset function becomes an empty callback instead of a wrapper around nothing.
    if (!callback || !callback->IsSet()) {
        return nullptr;
    }
    auto ref = std::make_shared<LuaFunction>(std::move(*callback));
    // The reference is not released after a call, so the callback can be invoked more than once.
    return [ref](bool value) { ref->Call(value); };
}

void SetLuaCallback(RewardedVideoMgr& mgr, std::optional<LuaFunction> callback) {
    mgr.SetLuaCallback(FromScript(std::move(callback)));
}

void ShowRewardedVideo(RewardedVideoMgr& mgr, std::optional<LuaFunction> callback) {
    mgr.ShowRewardedVideo(FromScript(std::move(callback)));
}

// A missing result is passed on as false.
void ExcAdLuaCallback(RewardedVideoMgr& mgr, std::optional<bool> isSuccess) {
    mgr.ExcAdLuaCallback(isSuccess.value_or(false));
}

// Without an argument: the current time.
int32_t ConvertDateTimeInt(RewardedVideoMgr&, std::optional<std::tm> time) {
    if (!time) {
        return GameTools::ConvertDateTimeInt(std::chrono::system_clock::now());
    }
    return GameTools::ConvertDateTimeInt(*time);
}

std::string GetAdvertiserId(RewardedVideoMgr&) {
    return RewardedVideoMgr::GetAdvertiserId();
}

void LoadAvailableRewards(RewardedVideoMgr& mgr, const std::string& adUnitId,
                          std::optional<std::vector<AdReward>> rewards) {
    // The optional is passed on as it is, so an absent list stays distinct from a list with no
    // rewards.
    mgr.LoadAvailableRewards(adUnitId, rewards);
}

}  // namespace

void BindRewardedVideoMgr(lua_State* L) {
    luahost::ClassBinder<luahost::NoInstances>(L, "ConsentStatus")
        .StaticField("Unknown", [] { return static_cast<int>(ConsentStatus::Unknown); })
        .StaticField("Denied", [] { return static_cast<int>(ConsentStatus::Denied); })
        .StaticField("DoNotTrack", [] { return static_cast<int>(ConsentStatus::DoNotTrack); })
        .StaticField("PotentialWhitelist",
                     [] { return static_cast<int>(ConsentStatus::PotentialWhitelist); })
        .StaticField("Consented", [] { return static_cast<int>(ConsentStatus::Consented); });

    // Operations that need an argument defaulted or a Lua function wrapped go through the
    // functions above; those whose signature suits the binder are bound directly.
    luahost::ClassBinder<RewardedVideoMgr>(L, "RewardedVideoMgr")
        .Static<&RewardedVideoMgr::getInstance>("getInstance")
        .StaticField("instance", [] { return RewardedVideoMgr::getInstance(); })
        .StaticField("REWARDED_INSTANCE_ID", [] { return RewardedVideoMgr::REWARDED_INSTANCE_ID; })
        .StaticField("INTERSTITIAL_INSTANCE_ID",
                     [] { return RewardedVideoMgr::INTERSTITIAL_INSTANCE_ID; })
        .StaticField("_customDataDefaultText",
                     [] { return RewardedVideoMgr::_customDataDefaultText; })
        .Field<&RewardedVideoMgr::isAdPlaying>("isAdPlaying")
        .Field<&RewardedVideoMgr::isApplicationPauseing>("isApplicationPauseing")
        .Field<&RewardedVideoMgr::IsAdRewarded>("IsAdRewarded")
        .Field<&RewardedVideoMgr::adTimer>("adTimer")
        .Field<&RewardedVideoMgr::_rvCustomData>("_rvCustomData")
        .Method<&SetLuaCallback>("SetLuaCallback")
        .Method<&ShowRewardedVideo>("ShowRewardedVideo")
        .Method<&RewardedVideoMgr::RequestRewardedVideo>("RequestRewardedVideo")
        .Method<&RewardedVideoMgr::IsCanLookRewardedVideo>("IsCanLookRewardedVideo")
        .Method<&ExcAdLuaCallback>("ExcAdLuaCallback")
        .Method<&RewardedVideoMgr::StateUpdate>("StateUpdate")
        .Method<&ConvertDateTimeInt>("ConvertDateTimeInt")
        .Method<&GetAdvertiserId>("GetAdvertiserId")
        .Method<&RewardedVideoMgr::AdLoaded>("AdLoaded")
        .Method<&RewardedVideoMgr::AdDismissed>("AdDismissed")
        .Method<&LoadAvailableRewards>("LoadAvailableRewards")
        .Method<&RewardedVideoMgr::SdkInitialized>("SdkInitialized")
        .Method<&RewardedVideoMgr::ConsentStatusChanged>("ConsentStatusChanged")
        .Method<&RewardedVideoMgr::ConsentDialogLoaded>("ConsentDialogLoaded")
        .Method<&RewardedVideoMgr::ConsentDialogFailed>("ConsentDialogFailed")
        .Method<&RewardedVideoMgr::ConsentDialogDismissed>("ConsentDialogDismissed");
}
