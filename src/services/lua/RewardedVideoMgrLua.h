#pragma once
// The scripts' view of RewardedVideoMgr: the global class "RewardedVideoMgr" with
// getInstance, its fields and every operation, and the enumeration "ConsentStatus".

#include <lua.hpp>

void BindRewardedVideoMgr(lua_State* L);
